import QtQuick 2.12
import QtMultimedia 5.9
import HxQuick.Controls 1.0

// The camera's preview with the beauty stages stacked over it: smoothing,
// whitening over the smoothed picture (or the camera's), mirroring over the
// last active earlier stage. A copy of the whole stack is what shows, so the
// topmost active stage is the visible picture. Without a stage the camera's
// picture shows by itself: the copy would be the same pixels, drawn once
// more into a buffer of its own for each camera picture.
Item {
    id: root
    readonly property bool staged: enableWhite || enableSmooth || enableMirror

    property var camera
    property bool enableWhite: false
    property bool enableSmooth: false
    property bool enableMirror: false
    property real whiteValue: 0.0
    property real smoothValue: 0.0

    width: 160
    height: 120

    Item {
        id: container
        anchors.fill: parent
        visible: !root.staged

        VideoOutput {
            id: output
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectCrop
            Component.onCompleted: {
                if (!root.camera)
                    return
                root.camera.videoOutputItem = output
                source = root.camera
            }
            Component.onDestruction: {
                if (root.camera)
                    root.camera.clearVideoOutputItem(output)
            }
        }

        Loader {
            id: smoothStage
            anchors.fill: parent
            active: root.enableSmooth
            visible: !root.enableWhite && !root.enableMirror
            sourceComponent: HxSmoothEffect {
                source: output
                smooth: root.smoothValue
            }
        }

        Loader {
            id: whiteStage
            anchors.fill: parent
            active: root.enableWhite
            sourceComponent: HxWhiteningEffect {
                source: smoothStage.item ? smoothStage.item : output
                whitening: root.whiteValue
            }
        }

        Loader {
            id: mirrorStage
            anchors.fill: parent
            active: root.enableMirror
            sourceComponent: HxMirrorEffect {
                source: whiteStage.item ? whiteStage.item : (smoothStage.item ? smoothStage.item : output)
            }
        }
    }

    ShaderEffectSource {
        anchors.fill: parent
        visible: root.staged
        sourceItem: root.staged ? container : null
    }
}
