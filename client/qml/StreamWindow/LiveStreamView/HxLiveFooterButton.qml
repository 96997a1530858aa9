import QtQuick 2.15
import HxQuick.Controls 1.0

// An icon with an optional text, tinted while checked, hovered or pressed.
Item {
    id: root
    property url icon
    property int iconSize: 20
    property string text
    property bool checked: false
    property string toolTip
    // Another button whose state this one shows (a copy drawn where that one
    // is hidden), taking no input of its own.
    property Item mirrorOf: null
    readonly property bool hovered: mirrorOf ? mirrorOf.hovered : area.containsMouse
    readonly property bool pressed: mirrorOf ? mirrorOf.pressed : area.pressed
    readonly property color tone: !enabled ? "#cccccc"
                                           : root.pressed ? HxStyle.lightPrimaryColor
                                                          : (checked || hovered) ? HxStyle.primaryColor : "#737885"
    signal clicked()
    height: 40
    width: text === "" ? iconSize + 16 : iconSize + label.implicitWidth + 24
    Row {
        anchors.centerIn: parent
        spacing: 4
        HxColorIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: root.iconSize
            height: root.iconSize
            source: root.icon
            color: root.tone
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            visible: root.text !== ""
            text: root.text
            font.pixelSize: 12
            color: root.tone
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.mirrorOf === null
        hoverEnabled: true
        onClicked: root.clicked()
    }
    HxToolTip {
        visible: root.toolTip !== "" && area.containsMouse && root.mirrorOf === null
        text: root.toolTip
    }
}
