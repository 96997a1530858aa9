import QtQuick 2.15
import QtMultimedia 5.15

// The camera's preview. The camera learns the inner output before it
// becomes its source and forgets it when that output goes.
Item {
    id: root
    property var camera: null
    property bool enableSmooth: false
    property bool enableWhite: false
    property bool enableMirror: false
    property real smoothValue: 0
    property real whiteValue: 0

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        transform: Scale {
            origin.x: output.width / 2
            xScale: root.enableMirror ? -1 : 1
        }
        Component.onCompleted: {
            if (root.camera) {
                root.camera.videoOutputItem = output
                source = root.camera
            }
        }
        Component.onDestruction: if (root.camera) root.camera.clearVideoOutputItem(output)
    }
}
