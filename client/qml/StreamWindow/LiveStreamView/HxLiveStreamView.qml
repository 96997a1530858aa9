import QtQuick 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0
import HxQuick.LiveStream 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.OnlineView 1.0
import HxQuick.Timer 1.0

// The teaching area and its footer. Only the student layer is captured
// into the pushed picture; the layers over it are the teacher's own.
FocusScope {
    id: root
    objectName: "HxLiveStreamView"
    HxEventTrackingScope.category: qsTr("LiveStreamView")
    property var contentItem: null
    property int pageIndex: 0
    readonly property string myUserID: HxKernel.activeUser.userId
    readonly property string pusher: HxLiveConfigReplica.activePusher
    readonly property bool iAmPusher: pusher !== "" && pusher === myUserID
    readonly property bool sitter: HxLiveConfigReplica.sitterMode
    readonly property bool noticeShown: !iAmPusher
    readonly property bool coverShown: (HxKernel.liveConfig.pipLiveMode && pipTool.enabled)
                                       || (HxKernel.liveConfig.videoLiveMode && videoTool.enabled)
    readonly property alias studentLayer: studentLayer
    readonly property alias footer: footer
    property int handOverSeconds: 60

    function closeEvent() {
        if (HxKernel.liveConfig.transitionUsername !== "") {
            handOverTimer.stop()
            HxKernel.liveConfig.transitionUsername = ""
            HxKernel.liveConfig.transitionRejected()
        }
        HxKernel.dismiss()
        HxAudioPlayerReplica.source = ""
        HxKernel.liveConfig.cancelRest()
    }

    function openFile(info) {
        HxKernel.cloudDisk.activeFileInfo = info
    }

    HxOnlineDocs {
        id: docs
        onLoadingNotCompleted: HxTopAlertsCall.warning("LiveWindow", qsTr("Thumbnails are loading, please wait a moment"),
                                                       "thumbnails-loading")
    }
    Connections {
        target: HxKernel.cloudDisk
        function onActiveFileInfoChanged() {
            var info = HxKernel.cloudDisk.activeFileInfo
            if (info)
                docs.load(info.localPath, info.fileLink, info.fileName, info.pageNumber)
        }
        function onShowDialog(info) {
            if (docs.count === 0) {
                root.openFile(info)
                return
            }
            switchDialog.pending = info
            switchDialog.titleText = qsTr("Do you want to switch the current courseware to %1 file?").arg(info.fileName)
            switchDialog.show()
        }
    }
    HxNotifyDialog {
        id: switchDialog
        property var pending: null
        buttonText: [qsTr("cancel"), qsTr("switch")]
        onAccepted: root.openFile(pending)
    }

    Keys.onPressed: {
        if (event.key === Qt.Key_Left)
            onlineTool.togglePages("previous")
        else if (event.key === Qt.Key_Right)
            onlineTool.togglePages("next")
        else if (event.key === Qt.Key_Up)
            onlineView.slidingPages("up")
        else if (event.key === Qt.Key_Down)
            onlineView.slidingPages("down")
        event.accepted = true
    }

    Rectangle {
        id: teachingArea
        objectName: "teachingArea"
        width: parent.width
        height: parent.height - footer.height
        color: "#393a3d"
        clip: true

        // 1. The capture, off screen: it must still be rendered to be grabbed.
        // Its picture is as large as the push resolution: without that size
        // the item would stand 100 px left of the area, and its copy of the
        // picture would show where the viewport leaves the area uncovered.
        HxVideoSource {
            id: videoSource
            objectName: "videoSource"
            width: resolution.width
            height: resolution.height
            x: -width - 100
            active: HxLiveConfigReplica.activePush
            resolution: HxLiveConfigReplica.pushResolution
            memoryName: HxLiveConfigReplica.activePushMemoryName
            sourceItem: studentLayer
            // The camera's pictures go into the pushed picture by themselves.
            overlayItem: pipLive
            overlayGrab: pipTool.nativeGrab
        }

        // 2. What the students receive.
        HxLiveViewport {
            id: studentLayer
            objectName: "studentLayer"
            visible: !root.sitter
            Rectangle {
                anchors.fill: parent
                visible: root.pageIndex === 1
                color: "#ffffff"
            }
            HxOnlineView {
                id: onlineView
                anchors.fill: parent
                visible: root.pageIndex === 0
                provider: docs
                backgrounpItem: Rectangle {
                    color: "#31384c"
                    Column {
                        anchors.centerIn: parent
                        spacing: 16
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 361
                            height: 233
                            source: "res/noCourseware.png"
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTr("The teacher forgot to open the courseware")
                            font.pixelSize: 20
                            color: "#ffffff"
                        }
                    }
                }
            }
            Loader {
                id: whiteboardItems
                anchors.fill: parent
                active: root.pageIndex === 1
                source: "HxLiveWhiteboard.qml"
            }
            Image {
                objectName: "watermark"
                visible: root.iAmPusher
                x: 17
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 17
                source: "res/watermarking.png"
            }
            HxPiPLiveView {
                id: pipLive
                nativeHost: pipTool.nativeHost
                x: pipTool.x
                y: pipTool.y
                width: pipTool.width
                height: pipTool.height
            }
            HxVideoLiveView {
                id: videoLive
                x: videoTool.x
                y: videoTool.y
                width: videoTool.width
                height: videoTool.height
            }
            HxRestCard {}
            Loader {
                x: timerLoader.item ? timerLoader.item.x : 0
                y: timerLoader.item ? timerLoader.item.y : 0
                active: timerLoader.item !== null && timerLoader.item.displayView
                sourceComponent: timerLoader.item ? timerLoader.item.valueComponet : null
            }
        }

        // 3. The teacher's drawing layer and the viewport border.
        HxLiveViewport {
            id: teacherLayer
            visible: !root.sitter
            Rectangle {
                anchors.fill: parent
                anchors.margins: -1
                color: "transparent"
                border.width: 1
                border.color: root.pageIndex === 0 ? "#494a4d" : "#f0f0f0"
            }
        }

        // 4. The teacher's tools.
        Item {
            anchors.fill: parent
            visible: !root.sitter
            HxOnlineTool {
                id: onlineTool
                anchors.fill: parent
                visible: root.pageIndex === 0
                provider: docs
                extraGap: root.noticeShown ? 40 : 0
                backgrounpItem: Rectangle {
                    color: "#393a3d"
                    Image {
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: -40
                        source: "res/docViewBg.png"
                    }
                    HxRaisedButton {
                        objectName: "openCloudDiskButton"
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: 100
                        width: 140
                        height: 36
                        text: qsTr("Open Cloud Disk")
                        onClicked: HxLiveConfigReplica.callCloudDiskWindow()
                    }
                    Image {
                        visible: root.iAmPusher
                        x: 17
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 17
                        source: "res/watermarking.png"
                    }
                }
            }
            HxCourseLoadFailedView {
                anchors.fill: parent
                visible: root.pageIndex === 0 && !docs.canShow
                onReload: {
                    var info = HxKernel.cloudDisk.activeFileInfo
                    docs.removeCurrentDoc()
                    HxKernel.cloudDisk.activeFileInfo = null
                    HxKernel.cloudDisk.activeFileInfo = info
                }
            }
            Loader {
                anchors.fill: parent
                active: root.pageIndex === 1 && whiteboardItems.status === Loader.Ready
                sourceComponent: whiteboardItems.item ? whiteboardItems.item.toolComponent : null
                onLoaded: item.extraGap = Qt.binding(function () { return root.noticeShown ? 40 : 0 })
            }
            Connections {
                target: whiteboardItems.item
                ignoreUnknownSignals: true
                function onClosed() { root.pageIndex = 0 }
            }
        }

        // 5. The cover under a full-screen picture.
        Rectangle {
            anchors.fill: parent
            visible: root.coverShown
            color: "#393a3d"
            MouseArea { anchors.fill: parent }
        }

        // 6. The teacher's handles on the pictures.
        HxLiveViewport {
            id: teacherLayer2
            objectName: "teacherLayer2"
            visible: !root.sitter
            Loader {
                id: timerLoader
                active: false
                sourceComponent: HxTimer {
                    draggableWidth: teacherLayer2.width
                    draggableHeight: teacherLayer2.height
                    property real lastHeight: height
                    onVisibleChanged: {
                        if (visible) {
                            x = teacherLayer2.width - width
                            y = teacherLayer2.height - height
                        } else {
                            timerLoader.active = false
                        }
                    }
                    onHeightChanged: {
                        if (displayView)
                            y += panelHeihght - startingHeihght
                        else
                            y = Math.max(0, y + startingHeihght - panelHeihght)
                    }
                }
            }
            HxPiPToolView {
                id: pipTool
                liveView: pipLive
                capturer: videoSource.capturer
                nativeAllowed: !root.coverShown && !root.sitter && !handOverCard.shown
                               && !HxKernel.liveConfig.localResting
            }
            HxVideoToolView {
                id: videoTool
                liveView: videoLive
            }
            HxRestCard {}
        }
        Connections {
            target: HxKernel.liveConfig.timerAppItem
            function onRequested() {
                timerLoader.active = true
                timerLoader.item.visible = true
                timerLoader.item.x = teacherLayer2.width - timerLoader.item.width
                timerLoader.item.y = teacherLayer2.height - timerLoader.item.height
            }
        }
        Connections {
            target: root
            function onIAmPusherChanged() { if (!root.iAmPusher) timerLoader.active = false }
        }

        // 7. The class as the students receive it.
        HxPullPlayer {
            objectName: "sitterView"
            anchors.fill: parent
            visible: root.sitter
            url: String(HxLiveConfigReplica.livePullUrl)
            active: root.sitter
            volume: HxKernel.liveConfig.speakerVolume
            deviceName: HxLiveConfigReplica.speakerDeviceName
        }

        // 8. The hand-over question.
        HxCard {
            id: handOverCard
            objectName: "handOverCard"
            readonly property bool shown: HxKernel.liveConfig.transitionUsername !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: 400
            titleHeight: 0
            bodyHeight: 130
            height: shown ? 130 : 0
            opacity: shown ? 1 : 0
            clip: true
            z: 10
            Behavior on height { NumberAnimation { duration: 200 } }
            Behavior on opacity { NumberAnimation { duration: 200 } }
            onShownChanged: {
                if (shown) {
                    root.handOverSeconds = 60
                    handOverTimer.start()
                } else {
                    handOverTimer.stop()
                }
            }
            Row {
                x: 20
                y: 16
                spacing: 12
                HxColorIcon {
                    width: 24
                    height: 24
                    source: "res/transition.svg"
                    color: HxStyle.notifyColor
                }
                Text {
                    width: 320
                    wrapMode: Text.Wrap
                    textFormat: Text.StyledText
                    font.pixelSize: 18
                    text: HxKernel.liveConfig.transitionUsername + qsTr("Try to hand over to you,<br/>Do you accept it?")
                }
            }
            Row {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                spacing: 12
                HxStrokedButton {
                    objectName: "handOverCancel"
                    height: 32
                    text: qsTr("Cancel") + "(" + root.handOverSeconds + ")"
                    onClicked: root.refuseHandOver()
                }
                HxRaisedButton {
                    objectName: "handOverAccept"
                    height: 32
                    text: qsTr("Hand over")
                    onClicked: {
                        handOverTimer.stop()
                        HxKernel.liveConfig.transitionUsername = ""
                        HxKernel.liveConfig.transitionAccepted()
                    }
                }
            }
        }
        Timer {
            id: handOverTimer
            interval: 1000
            repeat: true
            onTriggered: {
                if (--root.handOverSeconds <= 0)
                    root.refuseHandOver()
            }
        }

        // 9. The alerts.
        HxTopAlertsView {
            anchors.top: handOverCard.bottom
            anchors.topMargin: 8
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            categoryId: "LiveWindow"
            z: 11
        }

        // 10. The recording badge.
        HxLiveStreamTimeArea {
            x: 16
            y: 16
        }

        // 11. Who is teaching, while it is not this teacher.
        Rectangle {
            id: notice
            objectName: "floatingNotice"
            visible: root.noticeShown
            anchors.bottom: parent.bottom
            width: parent.width
            height: 40
            color: "#e6f7ff"
            border.color: "#77adf6"
            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                HxColorIcon {
                    width: 16
                    height: 16
                    source: "res/notify.svg"
                    color: HxStyle.notifyColor
                }
                Text {
                    text: root.pusher === "" ? qsTr("Click \"In class\", when you get ready")
                                             : (HxChatKernel.activePusherInfo ? HxChatKernel.activePusherInfo.userName : "")
                                               + qsTr("Teacher is working, please connect him for transition")
                    color: HxStyle.primaryText
                }
            }
            Text {
                objectName: "sitterLink"
                visible: root.pusher !== ""
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: root.sitter ? qsTr("Cancel Sitter Mode") : qsTr("Sitter Mode")
                color: "#4490f7"
                MouseArea {
                    anchors.fill: parent
                    onClicked: HxLiveConfigReplica.sitterMode = !HxLiveConfigReplica.sitterMode
                }
            }
        }
    }

    function refuseHandOver() {
        handOverTimer.stop()
        HxKernel.liveConfig.transitionUsername = ""
        HxKernel.liveConfig.transitionRejected()
    }

    // Drawn again only when something in it changes, not with every
    // camera picture above it.
    HxLiveStreamFooter {
        id: footer
        layer.enabled: true
        anchors.bottom: parent.bottom
        width: parent.width
        contentItem: root.contentItem
        liveView: root
    }

    HxLiveAudioPlayer {
        x: 127
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 95
    }

    // A press gives the view the keys, unless a tool view is being used.
    MouseArea {
        anchors.fill: parent
        z: -1
        propagateComposedEvents: true
        onPressed: {
            if (!pipTool.itemActive && !videoTool.itemActive && !onlineTool.itemActive)
                root.forceActiveFocus()
            mouse.accepted = false
        }
    }
}
