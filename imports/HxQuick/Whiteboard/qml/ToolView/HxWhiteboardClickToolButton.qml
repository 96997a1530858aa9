import QtQuick 2.12
import HxQuick.Controls 1.0

// A tool bar button that runs an action (undo, redo, clear).
Item {
    id: root
    width: 32
    height: 32
    property url source
    property color defaultColor: "#ffffff"
    signal clicked()

    HxColorIcon {
        anchors.centerIn: parent
        width: 20
        height: 20
        source: root.source
        color: !root.enabled ? HxStyle.dividerColor
             : mouse.pressed ? Qt.darker(HxStyle.primaryColor)
             : mouse.containsMouse ? Qt.lighter(HxStyle.primaryColor) : root.defaultColor
        Behavior on color { HxColorAnimation {} }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
