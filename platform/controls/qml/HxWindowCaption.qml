import QtQuick 2.12

// A window's title: an optional icon and its text.
Row {
    id: root
    property string text
    property url icon
    property color textColor: HxStyle.primaryText
    property alias font: label.font
    spacing: 8
    height: HxStyle.titleBarHeight

    Image {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.icon.toString() !== ""
        source: root.icon
        width: 20
        height: 20
        sourceSize: Qt.size(40, 40)
        fillMode: Image.PreserveAspectFit
    }
    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: root.textColor
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 14
        elide: Text.ElideRight
    }
}
