import QtQuick 2.12

// A picture that acts as a button: `normalColor` at rest, primary while
// hovered, lighter while pressed, grey when disabled.
Item {
    id: root
    property url source
    property color normalColor: HxStyle.secondaryText
    property color hoveredColor: HxStyle.primaryColor
    property color pressedColor: Qt.lighter(HxStyle.primaryColor, 1.4)
    property color disabledColor: HxStyle.dividerColor
    property alias iconItem: icon
    readonly property alias containsMouse: mouse.containsMouse
    readonly property alias pressed: mouse.pressed
    signal clicked()
    implicitWidth: 24
    implicitHeight: 24

    HxColorIcon {
        id: icon
        anchors.fill: parent
        source: root.source
        color: !root.enabled ? root.disabledColor
             : mouse.pressed ? root.pressedColor
             : mouse.containsMouse ? root.hoveredColor : root.normalColor
        Behavior on color { HxColorAnimation {} }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
}
