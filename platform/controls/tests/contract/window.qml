import QtQuick 2.12
import QtQuick.Window 2.12

Window {
    width: 320
    height: 240
    title: "loaded"
}
