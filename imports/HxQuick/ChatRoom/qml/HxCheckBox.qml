import QtQuick 2.12
import HxQuick.Controls 1.0

// A check box that only asks: a click reports the wanted state, and the owner
// writes `checked` once that state is real.
Rectangle {
    id: root
    property bool checked: false
    property string text: ""
    property color boardColor: "#e6e6e6"
    signal signalCheckedChanged(bool checked)

    height: 12
    width: height + label.implicitWidth + 10
    color: "transparent"

    Rectangle {
        id: box
        width: root.height
        height: root.height
        radius: 2
        border.width: 1
        border.color: root.boardColor
        HxColorIcon {
            anchors.fill: parent
            anchors.margins: 1
            visible: root.checked
            source: "qrc:/HxQuick/ChatRoom/1.0/icons/toolbar/Select.svg"
            color: HxStyle.primaryColor
        }
    }
    Text {
        id: label
        anchors.left: box.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        font.pixelSize: 12
        color: "#0d152d"
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.signalCheckedChanged(!root.checked)
    }
}
