import QtQuick 2.12
import QtGraphicalEffects 1.12

// A picture cut to a circle (head pictures).
Item {
    id: root
    property url source
    property alias imageItem: image
    implicitWidth: 40
    implicitHeight: 40

    Image {
        id: image
        anchors.fill: parent
        source: root.source
        sourceSize: Qt.size(Math.max(1, root.width) * 2, Math.max(1, root.height) * 2)
        fillMode: Image.PreserveAspectCrop
        visible: false
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: Math.min(width, height) / 2
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: image
        maskSource: mask
    }
}
