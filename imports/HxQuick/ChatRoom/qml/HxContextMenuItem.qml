import QtQuick 2.12
import QtQuick.Controls 2.5

// One entry of HxContextMenu: 0 high while not shown.
MenuItem {
    id: root
    property bool shown: true
    property bool hasEnableFlag: false
    width: 56
    height: shown ? 33 : 0
    visible: shown
    padding: 0
    contentItem: Text {
        text: root.text
        font.pixelSize: 12
        color: root.enabled ? "#0d152d" : "gray"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        color: !root.enabled && root.hasEnableFlag ? "lightgray" : root.hovered ? "#ffe6e0" : "transparent"
        opacity: !root.enabled && root.hasEnableFlag ? 0.3 : 1
    }
}
