import QtQuick 2.12
import HxQuick.LiveStream 1.0
import HxQuick.Effects 1.0

// An item as the picture to push: the item fitted into a white frame of the
// output resolution, grabbed by the capturer through the second effect source.
Item {
    id: root

    property alias sourceItem: capturer.sourceItem
    // Passed on once the mirror is in place: the capturer refuses to start
    // without it.
    property bool active: false
    property alias resolution: capturer.resolution
    property alias memoryName: capturer.memoryName

    function addSink(sink) {
        capturer.addSink(sink)
    }

    function removeSink(sink) {
        capturer.removeSink(sink)
    }

    HxVideoCapturer {
        id: capturer
    }

    Rectangle {
        id: frame
        visible: false
        anchors.centerIn: parent
        width: capturer.resolution.width
        height: capturer.resolution.height
        color: "white"

        ShaderEffectSource {
            anchors.centerIn: parent
            width: capturer.contentsWidth
            height: capturer.contentsHeight
            sourceItem: capturer.sourceItem
            // Rendered only while there is something to grab: the source
            // item changes with every frame its window shows.
            live: capturer.active
        }
    }

    ShaderEffectSource {
        id: mirror
        width: capturer.resolution.width
        height: capturer.resolution.height
        sourceItem: frame
        live: capturer.active
    }

    Component.onCompleted: {
        capturer.mirrorItem = mirror
        capturer.active = Qt.binding(function () { return root.active })
    }
}
