import QtQuick 2.15
import HxQuick.Controls 1.0

// A device button: the device's state at the left, its page at the right.
Item {
    id: root
    property url icon
    property url badgeIcon
    property bool showBadge: false
    property bool showAnimation: false
    property real waveValue: 0
    property url arrowIcon: "qrc:/ReadyPage/res/Down.svg"
    readonly property alias leftHovered: leftArea.containsMouse
    signal leftClicked()
    signal rightClicked()
    signal leftMouseHovered(bool hovered)
    signal rightMouseHovered(bool hovered)
    width: 52
    height: 34

    Item {
        id: leftHalf
        width: 34
        height: parent.height
        HxColorIcon {
            anchors.centerIn: parent
            width: 20
            height: 20
            source: root.icon
            color: !root.enabled ? "#cccccc" : leftArea.containsMouse ? HxStyle.primaryColor : "#737885"
        }
        Image {
            visible: root.showBadge
            x: 22
            y: 4
            width: 12
            height: 12
            source: root.badgeIcon
        }
        Rectangle {
            visible: root.showAnimation
            x: 28
            y: 11
            width: 6
            height: 12
            color: "#e6e6e6"
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 12 * Math.max(0, Math.min(1, root.waveValue))
                color: "#8ac923"
            }
        }
        MouseArea {
            id: leftArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: root.leftClicked()
            onContainsMouseChanged: root.leftMouseHovered(containsMouse)
        }
    }
    Item {
        anchors.left: leftHalf.right
        width: parent.width - leftHalf.width
        height: parent.height
        HxColorIcon {
            anchors.centerIn: parent
            width: 12
            height: 12
            source: root.arrowIcon
            color: !root.enabled ? "#cccccc" : rightArea.containsMouse ? HxStyle.primaryColor : "#737885"
        }
        MouseArea {
            id: rightArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: root.rightClicked()
            onContainsMouseChanged: root.rightMouseHovered(containsMouse)
        }
    }
}
