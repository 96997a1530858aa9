import QtQuick 2.12
import HxQuick.Controls 1.0

// A spin box that only asks for a step: `value` follows what its owner writes.
Rectangle {
    id: root
    property int value: 5
    property int stepSize: 5
    property int from: 5
    property int to: 60
    signal signalAdd(int newValue)
    signal signalMinus(int newValue)

    width: 64
    height: 22
    border.width: 1
    border.color: "#e6e6e6"
    radius: 4
    enabled: false

    Item {
        id: down
        objectName: "downButton"
        width: 18
        height: 18
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        HxColorIcon {
            anchors.centerIn: parent
            width: 9
            height: 9
            source: "qrc:/HxQuick/ChatRoom/1.0/icons/toolbar/Down.svg"
            color: downMouse.pressed ? HxStyle.primaryColor : "#e6e6e6"
        }
        MouseArea {
            id: downMouse
            anchors.fill: parent
            onClicked: if (root.value > root.from) root.signalMinus(root.value - root.stepSize)
        }
    }
    Rectangle { anchors.left: down.right; width: 1; height: parent.height; color: "#e6e6e6" }
    Text {
        objectName: "valueText"
        anchors.centerIn: parent
        width: 22
        horizontalAlignment: Text.AlignHCenter
        text: root.value
        font.pixelSize: 12
        color: root.enabled ? "#0d152d" : "#b2b6bf"
    }
    Rectangle { anchors.right: up.left; width: 1; height: parent.height; color: "#e6e6e6" }
    Item {
        id: up
        objectName: "upButton"
        width: 18
        height: 18
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        HxColorIcon {
            anchors.centerIn: parent
            width: 9
            height: 9
            source: "qrc:/HxQuick/ChatRoom/1.0/icons/toolbar/Up.svg"
            color: upMouse.pressed ? HxStyle.primaryColor : "#e6e6e6"
        }
        MouseArea {
            id: upMouse
            anchors.fill: parent
            onClicked: if (root.value < root.to) root.signalAdd(root.value + root.stepSize)
        }
    }
}
