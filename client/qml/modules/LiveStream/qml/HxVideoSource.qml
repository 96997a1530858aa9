import QtQuick 2.15
import HxQuick.Effects 1.0
import HxQuick.LiveStream 1.0

// The pushed picture: a mirror of the source item at the push resolution,
// grabbed into the frame block while active. The mirror has to be rendered
// to be grabbed, so the host places this item off screen rather than
// hiding it.
Item {
    id: root
    property Item sourceItem: null
    property bool active: false
    property size resolution: Qt.size(960, 540)
    property string memoryName
    property var sinks: []
    width: resolution.width
    height: resolution.height

    function addSink(sink) {
        if (sinks.indexOf(sink) < 0)
            sinks = sinks.concat([sink])
    }
    function removeSink(sink) {
        sinks = sinks.filter(function (s) { return s !== sink })
    }

    ShaderEffectSource {
        id: mirror
        width: root.resolution.width
        height: root.resolution.height
        sourceItem: root.sourceItem
        live: true
    }
    HxVideoCapturer {
        id: capturer
        sourceItem: root.sourceItem
        mirrorItem: mirror
        resolution: root.resolution
        memoryName: root.memoryName
        active: root.active && root.memoryName !== ""
    }
}
