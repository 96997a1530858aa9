import QtQuick 2.15
import QtQuick.Window 2.15

// Stands in for the classroom tool until its module is built: a window that
// opens, closes and carries what the stream window gives it.
Window {
    id: root
    objectName: "HxRegistration"
    width: 360
    height: 240
    flags: Qt.Tool | Qt.FramelessWindowHint
    color: "#ffffff"
    property int onlineStuCount: 0
}
