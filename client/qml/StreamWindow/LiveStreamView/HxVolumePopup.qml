import QtQuick 2.15
import QtQuick.Controls 2.15

// A volume percentage and a vertical slider above a device button; it
// closes 100 ms after the pointer has left both.
Popup {
    id: root
    property Item anchor: null
    property int value: 0
    signal moved(int value)
    parent: anchor
    x: anchor ? (anchor.width - width) / 2 : 0
    y: -height - 4
    width: 56
    height: 175
    padding: 4
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function closeSoon() { closeTimer.restart() }

    Timer {
        id: closeTimer
        interval: 100
        onTriggered: if (!hover.containsMouse && !(root.anchor && root.anchor.leftHovered)) root.close()
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        onContainsMouseChanged: if (!containsMouse) root.closeSoon()
    }
    Column {
        anchors.fill: parent
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.value + "%"
            font.pixelSize: 12
            color: "#484d5c"
        }
        Slider {
            anchors.horizontalCenter: parent.horizontalCenter
            height: parent.height - 20
            orientation: Qt.Vertical
            from: 0
            to: 100
            stepSize: 1
            value: root.value
            onMoved: root.moved(Math.round(value))
        }
    }
}
