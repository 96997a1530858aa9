import QtQuick 2.12
import HxQuick.Controls 1.0

// One entry of the settings window's left column.
Item {
    id: root

    property alias text: label.text
    property bool selected: false

    signal clicked

    width: 82
    height: label.implicitHeight

    Text {
        id: label
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: 16
        font.family: HxStyle.cmsFontFamily
        color: root.selected ? HxStyle.primaryColor : HxStyle.primaryText
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
