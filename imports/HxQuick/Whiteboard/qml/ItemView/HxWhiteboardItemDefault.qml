import QtQuick 2.12
import QtGraphicalEffects 1.12
import HxQuick.Whiteboard 1.0

// One node's picture at its hit box; a selected node glows above the others.
HxWhiteboardItem {
    id: root
    visible: node ? node.visible : false
    z: node && node.selected ? 10 : 0

    Image {
        id: image
        anchors.fill: parent
        source: root.node ? root.node.bufferUrl : ""
        cache: false
        visible: !(root.node && root.node.selected)
    }
    Glow {
        anchors.fill: image
        source: image
        radius: 16
        samples: 17
        color: "#804DD0E1"
        cached: true
        visible: root.node ? root.node.selected : false
    }
}
