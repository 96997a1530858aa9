import QtQuick 2.15
import HxQuick.Controls 1.0

// One view button of the side bar: tinted icon and text, the primary
// colour while its view is shown.
Item {
    id: root
    property string text
    property url icon
    property bool selected: false
    signal clicked()

    width: parent ? parent.width : 216
    height: 48
    readonly property color tone: selected ? HxStyle.primaryColor : HxStyle.primaryText

    HxColorIcon {
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        source: root.icon
        color: root.tone
    }
    Text {
        x: 60
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 16
        color: root.tone
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
