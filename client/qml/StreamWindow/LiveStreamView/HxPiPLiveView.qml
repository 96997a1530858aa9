import QtQuick 2.15
import HxQuick.Teacher 1.0
import HxQuick.AudioUtils 1.0

// The teacher's camera in the captured picture, where its tool view is.
Rectangle {
    id: root
    objectName: "HxPiPLiveView"
    readonly property bool shown: HxKernel.liveConfig.videoShow && HxCamera2.selectedCameraId !== ""
                                  && String(HxVideoPlayerReplica.source) === ""
    readonly property size push: HxLiveConfigReplica.pushResolution
    readonly property bool fullScreen: HxKernel.liveConfig.pipLiveMode
    readonly property alias cameraItem: cameraItem
    // The camera's picture as this view shows it, for the teacher's handle.
    readonly property alias picture: picture
    property Item nativeHost: null
    color: "#484d5c"
    opacity: shown ? 1 : 0
    clip: true
    Behavior on opacity { NumberAnimation { duration: 200 } }

    function cameraWidth() {
        if (fullScreen)
            return push.width
        var steps = [1280, 960, 800, 720, 640, 560, 480, 400, 320, 240, 160]
        for (var i = 0; i + 1 < steps.length; ++i)
            if (width > steps[i + 1])
                return steps[i]
        return 160
    }
    function startCamera() {
        if (HxCamera2.selectedCameraId === "")
            return
        if (fullScreen)
            HxCamera2.start(HxCamera2.selectedCameraId, false, "Format_YUV420P", Qt.size(1280, 720), 15.0)
        else
            HxCamera2.start(HxCamera2.selectedCameraId)
    }

    // The camera and its picture. While the teacher's handle shows the view
    // in a native window of its own, they render there (nativeHost, of this
    // view's size) and this view is its background alone: a camera picture
    // then renders that small window, not the whole window under it.
    Item {
        id: camera
        parent: root.nativeHost ? root.nativeHost : root
        anchors.fill: parent
        // The camera at a picture size of its own, shown scaled into the view.
        Item {
            id: cameraItem
            width: root.cameraWidth()
            height: root.push.width > 0 ? width * root.push.height / root.push.width : width * 9 / 16
            x: -100000
            Loader {
                id: outputLoader
                anchors.fill: parent
                active: HxCamera2.selectedCameraId !== "" && HxKernel.liveConfig.videoShow && !HxLiveConfigReplica.sitterMode
                sourceComponent: HxVideoOutput {
                    camera: HxCamera2
                    enableMirror: HxKernel.liveConfig.whitening.mirrorEnabled
                    enableSmooth: HxKernel.liveConfig.whitening.smoothEnabled
                    enableWhite: HxKernel.liveConfig.whitening.whiteningEnabled
                    whiteValue: HxKernel.liveConfig.whitening.whitening
                    smoothValue: HxKernel.liveConfig.whitening.smooth
                    Component.onCompleted: if (!HxCamera2.isRunning) root.startCamera()
                }
            }
        }
        ShaderEffectSource {
            id: picture
            height: root.height
            width: root.push.height > 0 ? height * root.push.width / root.push.height : height * 16 / 9
            anchors.centerIn: parent
            sourceItem: cameraItem
        }
    }
    Connections {
        target: HxCamera2
        enabled: outputLoader.status === Loader.Ready
        function onSelectedCameraIdChanged() { root.startCamera() }
    }
    Connections {
        target: HxKernel.liveConfig
        enabled: outputLoader.status === Loader.Ready
        function onPipLiveModeChanged() { root.startCamera() }
    }
}
