import QtQuick 2.12
import QtGraphicalEffects 1.12

// A single-colour picture (an SVG drawn in any colour) shown in `color`.
Item {
    id: root
    property url source
    property color color: HxStyle.primaryText
    property alias imageItem: image
    implicitWidth: image.implicitWidth
    implicitHeight: image.implicitHeight

    Image {
        id: image
        anchors.fill: parent
        source: root.source
        sourceSize: Qt.size(Math.max(1, root.width), Math.max(1, root.height))
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }
    ColorOverlay {
        anchors.fill: image
        source: image
        color: root.color
        cached: false
    }
}
