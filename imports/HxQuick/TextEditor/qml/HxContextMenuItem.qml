import QtQuick 2.12
import QtQuick.Controls 2.5

// One line of the editor's context menu.
MenuItem {
    id: item
    implicitWidth: 56
    implicitHeight: 33
    padding: 0

    contentItem: Text {
        text: item.text
        font.pixelSize: 12
        color: item.enabled ? "#0d152d" : "gray"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 56
        implicitHeight: 33
        color: !item.enabled ? "lightgray" : item.hovered ? "#ffe6e0" : "#ffffff"
        opacity: item.enabled ? 1 : 0.3
    }
}
