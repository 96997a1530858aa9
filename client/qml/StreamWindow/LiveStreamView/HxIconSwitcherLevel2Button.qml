import QtQuick 2.15
import HxQuick.Controls 1.0

// An entry of the rest choice.
Rectangle {
    id: root
    property string text
    signal clicked()
    width: 56
    height: 30
    color: area.containsMouse ? "#ffe6e0" : "#ffffff"
    Text {
        anchors.centerIn: parent
        text: root.text
        font.pixelSize: 12
        color: area.containsMouse ? HxStyle.primaryColor : HxStyle.primaryText
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
