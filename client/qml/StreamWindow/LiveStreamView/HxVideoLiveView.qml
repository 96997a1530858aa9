import QtQuick 2.15
import QtMultimedia 5.15
import HxQuick.Teacher 1.0
import HxQuick.LiveStream 1.0

// The video file the core plays, read from its shared-memory frames.
Rectangle {
    id: root
    objectName: "HxVideoLiveView"
    visible: String(HxVideoPlayerReplica.source) !== ""
    color: "#484d5c"
    clip: true
    readonly property size push: HxLiveConfigReplica.pushResolution
    Item {
        id: frameItem
        x: -100000
        width: root.push.width
        height: root.push.height
        VideoOutput {
            anchors.fill: parent
            source: HxVideoPlayerReplica.memoryName !== "" ? memorySource : null
        }
        HxMemorySource {
            id: memorySource
            memoryName: HxVideoPlayerReplica.memoryName
        }
    }
    ShaderEffectSource {
        height: root.height
        width: root.push.height > 0 ? height * root.push.width / root.push.height : height * 16 / 9
        anchors.centerIn: parent
        sourceItem: frameItem
    }
}
