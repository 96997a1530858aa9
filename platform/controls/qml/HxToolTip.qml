import QtQuick 2.12
import QtQuick.Controls 2.12

// A small hint shown near its parent after `delay` ms.
ToolTip {
    id: root
    delay: 500
    font.family: HxStyle.cmsFontFamily
    font.pixelSize: 12
    contentItem: Text {
        text: root.text
        font: root.font
        color: "#ffffff"
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        color: "#cc30374a"
        radius: 4
    }
}
