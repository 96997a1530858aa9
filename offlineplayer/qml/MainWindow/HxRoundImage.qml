import QtQuick 2.12
import QtGraphicalEffects 1.12

// A picture cut to a circle.
Item {
    id: root
    property alias source: image.source
    Image {
        id: image
        anchors.fill: parent
        sourceSize: Qt.size(root.width, root.height)
        visible: false
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: width / 2
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: image
        maskSource: mask
    }
}
