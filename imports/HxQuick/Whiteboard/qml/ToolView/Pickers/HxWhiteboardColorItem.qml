import QtQuick 2.12

Item {
    id: root
    width: 20
    height: 20
    property color itemColor
    property bool checked: false
    readonly property bool marked: checked || mouse.pressed
    signal clicked()

    Rectangle {
        anchors.centerIn: parent
        width: 16
        height: 16
        color: root.marked && Qt.colorEqual(root.itemColor, "#ffffff") ? "#e3e3e3" : root.itemColor
        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 8
            color: "#ffffff"
            visible: root.marked
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
