import QtQuick 2.12
import HxQuick.Controls 1.0

// One cell of the page bar: its label near the bottom, an optional icon above
// it; only the bar's outer ends are rounded.
Item {
    id: cell
    property string label
    property url icon
    property bool clickable: false
    // A cell that only shows (the page number) keeps the normal colour.
    property bool passive: false
    property bool roundLeft: false
    property bool roundRight: false
    readonly property color inkColor: clickable || passive ? HxStyle.textColor : HxStyle.dividerColor
    readonly property bool hovered: area.containsMouse
    signal clicked()

    width: labelText.contentWidth + 16
    height: parent ? parent.height : 44

    Item {
        anchors.fill: parent
        opacity: cell.clickable && cell.hovered ? 0.8 : 0.6
        Rectangle {
            anchors.fill: parent
            radius: cell.roundLeft || cell.roundRight ? 4 : 0
            color: HxStyle.accentBgColor
        }
        // Squares the inner corners of an end cell.
        Rectangle {
            visible: cell.roundLeft || cell.roundRight
            x: cell.roundLeft ? parent.width / 2 : 0
            width: parent.width / 2
            height: parent.height
            color: HxStyle.accentBgColor
        }
    }
    HxColorIcon {
        objectName: "cellIcon"
        visible: cell.icon != ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: 7
        width: 16
        height: 16
        source: cell.icon
        color: cell.inkColor
    }
    Text {
        id: labelText
        objectName: "cellLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 11
        text: cell.label
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 10
        color: cell.inkColor
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: cell.clickable
        onClicked: cell.clicked()
    }
}
