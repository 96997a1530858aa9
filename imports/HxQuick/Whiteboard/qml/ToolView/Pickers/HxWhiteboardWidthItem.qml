import QtQuick 2.12
import HxQuick.Controls 1.0

Item {
    id: root
    width: 26
    height: 26
    property int itemWidth: 2
    property bool checked: false
    signal clicked()

    Rectangle {
        anchors.centerIn: parent
        width: root.itemWidth + 6
        height: width
        radius: width / 2
        color: root.checked || mouse.pressed ? HxStyle.primaryColor : HxStyle.textColor
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
