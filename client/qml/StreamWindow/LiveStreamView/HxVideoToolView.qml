import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0
import HxQuick.LiveStream 1.0

// The teacher's handle on the video picture: drag, resize, play, seek.
Item {
    id: root
    objectName: "HxVideoToolView"
    property Item liveView: null
    readonly property bool fullScreen: HxKernel.liveConfig.videoLiveMode
    readonly property bool itemActive: hover.containsMouse
    readonly property real duration: HxVideoPlayerReplica.duration
    readonly property real position: HxVideoPlayerReplica.position
    property point remembered: Qt.point(10000, 4)
    property rect beforeFullScreen
    property bool barsShown: true
    enabled: String(HxVideoPlayerReplica.source) !== ""
    visible: enabled
    width: 352
    height: 198

    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function timeText(seconds) {
        var s = Math.max(0, Math.floor(seconds))
        return twoDigits(Math.floor(s / 60)) + ":" + twoDigits(s % 60)
    }
    function clampInto() {
        if (!parent)
            return
        if (fullScreen) {
            x = 0; y = 0; width = parent.width; height = parent.height
            return
        }
        if (parent.width >= 352 && parent.height >= 198 && (width > parent.width || height > parent.height)) {
            width = Math.min(width, parent.width)
            height = width * 720 / 1280
        }
        x = Math.max(0, Math.min(remembered.x, parent.width - width))
        y = Math.max(0, Math.min(remembered.y, parent.height - height))
    }
    onFullScreenChanged: {
        if (fullScreen) {
            beforeFullScreen = Qt.rect(x, y, width, height)
            draggable.resizeMargins = 0
        } else {
            draggable.resizeMargins = 8
            x = beforeFullScreen.x; y = beforeFullScreen.y
            width = beforeFullScreen.width; height = beforeFullScreen.height
        }
        clampInto()
    }
    Connections {
        target: root.parent
        function onWidthChanged() { root.clampInto() }
        function onHeightChanged() { root.clampInto() }
    }
    Connections {
        target: HxLiveConfigReplica
        function onSitterModeChanged() {
            if (HxLiveConfigReplica.sitterMode && HxVideoPlayerReplica.status === HxVideoPlayer.Playing)
                HxVideoPlayerReplica.pause()
        }
    }
    Component.onCompleted: clampInto()

    ShaderEffectSource {
        anchors.fill: parent
        sourceItem: root.liveView
        live: true
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onContainsMouseChanged: {
            if (containsMouse) {
                fadeTimer.stop()
                root.barsShown = true
            } else {
                fadeTimer.restart()
            }
        }
    }
    Timer {
        id: fadeTimer
        interval: 2500
        onTriggered: root.barsShown = false
    }
    HxDraggable {
        id: draggable
        anchors.fill: parent
        minimumWidth: 240
        minimumHeight: 135
        maximumWidth: root.parent ? root.parent.width : 352
        maximumHeight: root.parent ? root.parent.height : 198
        aspectWidth: 1280
        aspectHeight: 720
        canDrag: !root.fullScreen
        onDragFinished: root.remembered = Qt.point(root.x, root.y)
    }
    MouseArea {
        anchors.fill: parent
        onPressed: mouse.accepted = false
        onDoubleClicked: HxKernel.liveConfig.videoLiveMode = !HxKernel.liveConfig.videoLiveMode
    }
    Rectangle {
        width: parent.width
        height: 30
        color: "#484d5c"
        opacity: root.barsShown ? 0.75 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        HxLiveFooterButton {
            anchors.right: parent.right
            height: 30
            iconSize: 16
            icon: "res/videoplayer_close.svg"
            onClicked: {
                HxKernel.liveConfig.videoLiveMode = false
                HxVideoPlayerReplica.source = ""
            }
        }
    }
    Rectangle {
        id: bottomBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: 30
        color: "#484d5c"
        opacity: root.barsShown ? 0.75 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        Rectangle {
            id: progressLine
            width: parent.width
            height: 3
            color: "#737885"
            Rectangle {
                id: progressFill
                height: parent.height
                color: HxStyle.primaryColor
                width: progressArea.pressed ? width
                       : (root.duration > 0 ? Math.min(1, Math.max(0, root.position / root.duration)) * parent.width : 0)
            }
            MouseArea {
                id: progressArea
                anchors.fill: parent
                anchors.topMargin: -4
                anchors.bottomMargin: -4
                hoverEnabled: true
                onPositionChanged: if (pressed) progressFill.width = Math.max(0, Math.min(width, mouse.x))
                onReleased: {
                    var x = mouse.x
                    var target = x < 0 ? 0 : x > width ? root.duration : x / width * root.duration
                    progressFill.width = Math.max(0, Math.min(width, x))
                    HxVideoPlayerReplica.seek(target)
                }
            }
            HxToolTip {
                visible: progressArea.containsMouse && !progressArea.pressed
                text: root.timeText(progressArea.mouseX / Math.max(1, progressLine.width) * root.duration)
            }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            HxLiveFooterButton {
                height: 30
                iconSize: 16
                icon: HxVideoPlayerReplica.status === HxVideoPlayer.Playing ? "res/videoplayer_pause.svg"
                                                                            : "res/videoplayer_play.svg"
                onClicked: {
                    if (HxVideoPlayerReplica.status === HxVideoPlayer.Stopped)
                        HxVideoPlayerReplica.play()
                    else
                        HxVideoPlayerReplica.pause()
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.timeText(root.position) + "/" + root.timeText(root.duration)
                color: "#ffffff"
                font.pixelSize: 12
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            Slider {
                width: Math.min(120, bottomBar.width / 4)
                from: 0
                to: 100
                value: 100
                onMoved: HxVideoPlayerReplica.volume = value
            }
            HxLiveFooterButton {
                height: 30
                iconSize: 18
                icon: root.fullScreen ? "res/pip_cancel_fullscreen.svg" : "res/pip_fullscreen.svg"
                toolTip: root.fullScreen ? qsTr("Exit fullscreen") : qsTr("Fullscreen")
                onClicked: HxKernel.liveConfig.videoLiveMode = !HxKernel.liveConfig.videoLiveMode
            }
        }
    }
    HxToolFrame {
        visible: root.itemActive && !root.fullScreen
    }
}
