import QtQuick 2.12
import HxQuick.Controls 1.0

// One speed of the speed popup.
Rectangle {
    id: root
    property alias text: label.text
    signal clicked()
    width: 50
    height: 30
    color: mouse.containsMouse ? "#ffe6e0" : "#ffffff"
    Text {
        id: label
        anchors.centerIn: parent
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 12
        color: HxStyle.primaryText
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
