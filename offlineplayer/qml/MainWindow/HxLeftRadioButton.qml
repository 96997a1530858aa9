import QtQuick 2.12
import HxQuick.Controls 1.0

// One entry of the side bar's navigation.
Item {
    id: root
    property alias text: label.text
    property url icon
    property bool checked: false
    signal clicked()
    width: parent ? parent.width : 216
    height: 48
    readonly property color tint: checked || mouse.containsMouse ? HxStyle.primaryColor : HxStyle.primaryText
    HxColorIcon {
        x: 24
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        source: root.icon
        color: root.tint
        Behavior on color { HxColorAnimation {} }
    }
    Text {
        id: label
        x: 60
        width: parent.width - 70
        anchors.verticalCenter: parent.verticalCenter
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 16
        color: root.tint
        elide: Text.ElideRight
        Behavior on color { HxColorAnimation {} }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
