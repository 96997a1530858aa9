import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Window 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0
import HxQuick.AudioUtils 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.Appraise 1.0
import HxQuick.AnswerSheet 1.0
import HxQuick.LuckyDraw 1.0
import HxQuick.Registration 1.0
import HxQuick.FieldEffect 1.0

// Under the live view: the class-state switcher, the device buttons, the
// picture quality and the mini apps.
Rectangle {
    id: root
    objectName: "HxLiveStreamFooter"
    property var contentItem: null
    property var liveView: null
    readonly property alias whiteboardButton: whiteboardButton
    property bool classOffing: false
    property int classOffTicks: 0
    property int shareResolutionIndex: 2
    readonly property string myUserID: HxKernel.activeUser.userId
    readonly property string pusher: HxLiveConfigReplica.activePusher
    readonly property bool iAmPusher: pusher !== "" && pusher === myUserID
    readonly property bool sitter: HxLiveConfigReplica.sitterMode
    readonly property var resolutions: [Qt.size(1280, 720), Qt.size(1278, 718), Qt.size(960, 540), Qt.size(640, 360)]
    readonly property var resolutionNames: ["super", "high", "normal", "fluent"]
    height: 91
    color: "#ffffff"

    function switcherFace() {
        var config = HxLiveConfigReplica
        if (pusher !== "" && pusher !== myUserID)
            return "wait"
        if ((pusher === "" || !config.pushing) && !classOffing)
            return "start"
        if (HxKernel.liveConfig.localResting)
            return "resting"
        if ((config.pushing && pusher !== "") || classOffing)
            return "inClass"
        return "start"
    }

    function startClass() {
        HxEventTracking.mouseClicked(switcher, qsTr("Switcher(start class)"))
        if (HxLiveConfigReplica.activePusher !== "")
            return
        if (HxLiveConfigReplica.audioDeviceName === "") {
            HxLiveConfigReplica.callDetectWindowRequested()
            return
        }
        if (contentItem)
            contentItem.requestStartClass()
        HxKernel.startClass()
    }

    function takeRest(minutes) {
        HxEventTracking.mouseClicked(switcher, qsTr("Switcher(take rest %1 miniutes)").arg(minutes))
        restPopup.close()
        HxKernel.takeRest(minutes)
    }

    function resolutionAlert(index) {
        var live = HxLiveConfigReplica.activePush
        switch (index) {
        case 0: return live ? qsTr("The live stream will switch to super 720p mode") : qsTr("Switch to super 720p mode")
        case 1: return live ? qsTr("The live stream will switch to high 720p mode") : qsTr("Switch to high 720p mode")
        case 2: return live ? qsTr("The live stream will switch to normal 540p mode") : qsTr("Switch to normal 540p mode")
        }
        return live ? qsTr("The live stream will switch to fluent 360p mode") : qsTr("Switch to fluent 360p mode")
    }

    function applyResolution(index) {
        HxTopAlertsCall.warning("LiveWindow", resolutionAlert(index), "resolution")
        HxLiveConfigReplica.pushResolution = resolutions[index]
        if (HxLiveConfigReplica.activePush && contentItem)
            contentItem.switchResolution()
    }

    function showNoMicrophone() {
        noMicrophoneDialog.show()
    }

    function deviceWarning(text, key) {
        HxTopAlertsCall.warning("LiveWindow", text, key)
    }

    // Where the mini-app windows go: their bottom right just above and right
    // of the Whiteboard button, in screen coordinates.
    function placeWindow(window) {
        var p = whiteboardButton.mapToGlobal(0, 0)
        window.x = p.x - window.width + 82
        window.y = p.y - window.height - 4
    }

    function toolCondition() {
        return iAmPusher ? "" : qsTr("Class must begin first")
    }

    Component.onCompleted: {
        var mic = HxAudioUtils.selectedInputDeviceName
        HxLiveConfigReplica.audioDeviceName = mic
        if (mic === "")
            showNoMicrophone()
        var camera = HxCamera2.selectedCameraId
        HxLiveConfigReplica.videoDeviceName = camera
        if (camera === "")
            deviceWarning(qsTr("no available camera"), "camera")
        var speaker = HxAudioUtils.selectedOutputDeviceName
        HxLiveConfigReplica.speakerDeviceName = speaker
        if (speaker === "")
            deviceWarning(qsTr("no available speaker"), "speaker")
        var config = HxKernel.liveConfig
        var items = [config.appraiseAppItem, config.clickerAppItem, config.timerAppItem, config.signsAppItem,
                     config.effectsAppItem, config.lotteryAppItem, config.screenShareAppItem]
        for (var i = 0; i < items.length; ++i)
            items[i].condition = Qt.binding(root.toolCondition)
    }

    onIAmPusherChanged: {
        if (iAmPusher)
            return
        for (var i = 0; i < toolWindows.length; ++i)
            toolWindows[i].active = false
        HxKernel.desktopShare.closeDesktopShare()
    }

    Timer {
        id: classOffPoll
        interval: 1000
        repeat: true
        onTriggered: {
            if (!HxLiveConfigReplica.pushing && HxLiveConfigReplica.activePusher === "")
                ++root.classOffTicks
            if (root.classOffTicks >= 2) {
                root.classOffing = false
                stop()
            }
        }
    }

    Connections {
        target: HxLiveConfigReplica
        property string previousMic: HxLiveConfigReplica.audioDeviceName
        function onPushingChanged() { HxKernel.desktopShare.setNetworkStatus(HxLiveConfigReplica.pushing) }
        function onCallDetectWindowRequested() {
            if (HxLiveConfigReplica.audioDeviceName === "")
                root.showNoMicrophone()
        }
        function onCallDeviceSettingRequested(index) { microphonePage.enterSettingPage(index) }
        function onPushCanceled() {
            HxTopAlertsCall.danger("LiveWindow", qsTr("Network error, please try it later..."), "pushCanceled")
        }
        function onAudioDataLost() { HxTopAlertsCall.danger("LiveWindow", qsTr("Audio data lost, please retry")) }
        function onVideoDataLost() { HxTopAlertsCall.danger("LiveWindow", qsTr("Video data lost, please retry")) }
        function onSpeakerDeviceNameChanged() {
            if (HxLiveConfigReplica.speakerDeviceName !== HxAudioUtils.selectedOutputDeviceName)
                HxLiveConfigReplica.speakerDeviceName = HxAudioUtils.selectedOutputDeviceName
        }
    }
    Connections {
        target: HxAudioUtils
        function onSelectedInputDeviceNameChanged(passive) {
            var previous = HxLiveConfigReplica.audioDeviceName
            var name = HxAudioUtils.selectedInputDeviceName
            HxLiveConfigReplica.audioDeviceName = name
            if (name === "") {
                root.showNoMicrophone()
                return
            }
            if (noMicrophoneDialog.visible) {
                noMicrophoneDialog.answered = true
                noMicrophoneDialog.close()
            }
            if (previous === "")
                root.deviceWarning(qsTr("microphone is ok"), "microphone")
            else if (passive)
                root.deviceWarning(qsTr("current microphone is bad, change to other device"), "microphone")
        }
        function onSelectedOutputDeviceNameChanged(passive) {
            var previous = HxLiveConfigReplica.speakerDeviceName
            var name = HxAudioUtils.selectedOutputDeviceName
            if (name === "")
                root.deviceWarning(qsTr("current speaker is bad, no available speaker"), "speaker")
            else if (previous === "")
                root.deviceWarning(qsTr("speaker is ok"), "speaker")
            else if (passive)
                root.deviceWarning(qsTr("current speaker is bad, change to other speaker"), "speaker")
            HxLiveConfigReplica.speakerDeviceName = name
        }
    }
    Connections {
        target: HxCamera2
        function onSelectedCameraIdChanged(passive) {
            var previous = HxLiveConfigReplica.videoDeviceName
            var id = HxCamera2.selectedCameraId
            if (id === "") {
                HxKernel.liveConfig.pipLiveMode = false
                root.deviceWarning(qsTr("current camera is bad, no available camera"), "camera")
            } else if (previous === "") {
                root.deviceWarning(qsTr("camera is ok"), "camera")
            } else if (passive) {
                root.deviceWarning(qsTr("current camera is bad, change to other camera"), "camera")
            }
            HxLiveConfigReplica.videoDeviceName = id
        }
    }
    Connections {
        target: HxKernelReplica
        function onDesktopShareHwndChanged(value) {
            if (value > 0) {
                root.shareResolutionIndex = resolutionBox.currentIndex
                resolutionBox.choose(0)
            } else if (value === -2) {
                resolutionBox.choose(root.shareResolutionIndex)
            }
        }
    }

    // The left column: the class state.
    Rectangle {
        id: switcherColumn
        width: 127
        height: parent.height
        color: "#ffffff"
        HxIconSwitcher2 {
            id: switcher
            objectName: "classSwitcher"
            anchors.centerIn: parent
            face: root.switcherFace()
            classOffing: root.classOffing
            starting: HxLiveConfigReplica.activePush && (!HxLiveConfigReplica.pushing || HxLiveConfigReplica.activePusher === "")
            startEnabled: HxKernel.activeUser.userRole === HxMasterUser.Teacher
                          || HxKernel.activeUser.userRole === HxMasterUser.Compere
            onStartClicked: root.startClass()
            onResumeClicked: HxKernel.cancelRest()
            onRestClicked: {
                HxEventTracking.mouseClicked(switcher, qsTr("Switcher(get rest)"))
                if (restPopup.opened)
                    restPopup.close()
                else
                    restPopup.open()
            }
            onClassOffClicked: {
                HxEventTracking.mouseClicked(switcher, qsTr("Switcher(class off)"))
                restPopup.close()
                dismissDialog.show()
            }
        }
        Popup {
            id: restPopup
            objectName: "restPopup"
            x: switcher.x + (switcher.width - width) / 2
            y: switcher.y - height - 4
            width: 56
            height: 120
            padding: 0
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            Column {
                Repeater {
                    model: [2, 5, 10, 15]
                    HxIconSwitcherLevel2Button {
                        text: modelData === 2 ? qsTr("2min") : modelData === 5 ? qsTr("5min")
                              : modelData === 10 ? qsTr("10min") : qsTr("15min")
                        onClicked: root.takeRest(modelData)
                    }
                }
            }
        }
    }
    Rectangle {
        anchors.left: switcherColumn.right
        width: 1
        height: parent.height
        color: "#e6e6e6"
    }

    // The upper row: devices, quality, cloud disk and whiteboard.
    Item {
        id: upperRow
        anchors.left: switcherColumn.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 8
        height: 45
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            HxSwitchButton {
                id: microphoneButton
                objectName: "microphoneButton"
                enabled: !root.sitter
                icon: HxLiveConfigReplica.mixerChannel1Mute ? "res/footer_micmute.svg" : "res/footer_mic.svg"
                badgeIcon: "res/warning.svg"
                showBadge: HxLiveConfigReplica.audioDeviceName === ""
                showAnimation: HxLiveConfigReplica.activePush
                waveValue: HxLiveConfigReplica.sampleVolume / 100
                arrowIcon: microphonePage.visible ? "qrc:/ReadyPage/res/Up.svg" : "qrc:/ReadyPage/res/Down.svg"
                onLeftClicked: {
                    if (HxLiveConfigReplica.audioDeviceName === "")
                        root.showNoMicrophone()
                    else
                        HxLiveConfigReplica.mixerChannel1Mute = !HxLiveConfigReplica.mixerChannel1Mute
                }
                onRightClicked: microphonePage.open()
                onLeftMouseHovered: volumePopups.hover(microphoneVolume, hovered,
                                                       HxLiveConfigReplica.audioDeviceName !== "")
                HxMicrophoneEnterPage {
                    id: microphonePage
                    y: -height - 4
                }
            }
            HxSwitchButton {
                id: cameraButton
                objectName: "cameraButton"
                enabled: !root.sitter
                icon: HxLiveConfigReplica.videoDeviceName !== "" && HxKernel.liveConfig.videoShow
                      ? "res/footer_videoshow.svg" : "res/footer_videohide.svg"
                arrowIcon: cameraPage.visible ? "qrc:/ReadyPage/res/Up.svg" : "qrc:/ReadyPage/res/Down.svg"
                onLeftClicked: {
                    if (HxLiveConfigReplica.videoDeviceName === "")
                        root.deviceWarning(qsTr("no available camera"), "camera")
                    else
                        HxKernel.liveConfig.videoShow = !HxKernel.liveConfig.videoShow
                }
                onRightClicked: cameraPage.open()
                HxCameraEnterPage {
                    id: cameraPage
                    y: -height - 4
                }
            }
            HxSwitchButton {
                id: speakerButton
                objectName: "speakerButton"
                icon: HxLiveConfigReplica.speakerDeviceName === "" || HxKernel.liveConfig.speakerVolume === 0
                      ? "res/footer_speaker_forbid.svg" : "res/footer_speaker.svg"
                arrowIcon: speakerPage.visible ? "qrc:/ReadyPage/res/Up.svg" : "qrc:/ReadyPage/res/Down.svg"
                onLeftClicked: {
                    if (HxLiveConfigReplica.speakerDeviceName === "")
                        root.deviceWarning(qsTr("no available speaker"), "speaker")
                    else
                        HxKernel.liveConfig.speakerVolume = HxKernel.liveConfig.speakerVolume > 0 ? 0 : 100
                }
                onRightClicked: speakerPage.open()
                onLeftMouseHovered: volumePopups.hover(speakerVolume, hovered,
                                                       HxLiveConfigReplica.speakerDeviceName !== "")
                HxSpeakerEnterPage {
                    id: speakerPage
                    y: -height - 4
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("resolution:")
                font.pixelSize: 12
                color: "#737885"
            }
            HxComboBox {
                id: resolutionBox
                objectName: "resolutionBox"
                anchors.verticalCenter: parent.verticalCenter
                width: 70
                enabled: !root.sitter
                currentIndex: 2
                textLeftPadding: 6
                // A small arrow leaves the 70 px box room for its two characters.
                indicator: Text {
                    x: resolutionBox.width - width - 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u25be"
                    font.pixelSize: 12
                    color: "#737885"
                }
                rightPadding: 18
                model: [qsTr("super"), qsTr("high"), qsTr("normal"), qsTr("fluent")]
                onActivated: root.applyResolution(index)
                function choose(index) {
                    if (currentIndex === index)
                        return
                    currentIndex = index
                    root.applyResolution(index)
                }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            HxLiveFooterButton {
                objectName: "cloudDiskButton"
                enabled: !root.sitter
                icon: "res/footer_cloud_disk.svg"
                text: qsTr("Cloud Disk")
                checked: HxKernel.cloudDiskWindowVisible
                onClicked: HxLiveConfigReplica.callCloudDiskWindow()
            }
            HxLiveFooterButton {
                id: whiteboardButton
                objectName: "whiteboardButton"
                enabled: !root.sitter
                icon: "res/footer_whiteboard.svg"
                text: qsTr("Whiteboard")
                checked: root.liveView !== null && root.liveView.pageIndex === 1
                onClicked: if (root.liveView && root.liveView.pageIndex === 0) root.liveView.pageIndex = 1
            }
        }
    }

    // The lower row: the mini apps.
    ListView {
        id: appList
        objectName: "miniApps"
        anchors.left: switcherColumn.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.top: upperRow.bottom
        anchors.bottom: parent.bottom
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        enabled: !root.sitter
        model: HxKernel.liveConfig.appModel
        delegate: HxMiniAppsItem {
            appItem: modelData
        }
    }

    // The volume popups open 100 ms after the pointer comes to a device
    // button and close 100 ms after it has left both button and popup.
    QtObject {
        id: volumePopups
        property var pending: null
        function hover(popup, hovered, hasDevice) {
            if (hovered && hasDevice) {
                microphonePage.close()
                cameraPage.close()
                speakerPage.close()
                pending = popup
                openTimer.restart()
            } else if (!hovered) {
                openTimer.stop()
                popup.closeSoon()
            }
        }
    }
    Timer {
        id: openTimer
        interval: 100
        onTriggered: if (volumePopups.pending) volumePopups.pending.open()
    }
    HxVolumePopup {
        id: microphoneVolume
        objectName: "microphoneVolume"
        anchor: microphoneButton
        value: HxLiveConfigReplica.mixerChannel1Volume
        onMoved: HxLiveConfigReplica.mixerChannel1Volume = value
    }
    HxVolumePopup {
        id: speakerVolume
        objectName: "speakerVolume"
        anchor: speakerButton
        value: HxKernel.liveConfig.speakerVolume
        onMoved: HxKernel.liveConfig.speakerVolume = value
    }

    // The mini apps' windows, each made on first use and unloaded when hidden.
    property var toolWindows: [appraiseWindow, answerSheetWindow, luckyDrawWindow, registrationWindow, fieldEffectWindow]
    Loader {
        id: appraiseWindow
        active: false
        sourceComponent: HxAppraise {
            onStartAppriseSucceed: HxTopAlertsCall.success("LiveWindow", qsTr("start apprise succeed"))
        }
    }
    Loader {
        id: answerSheetWindow
        active: false
        sourceComponent: HxAnswerSheet {
            totalCount: HxChatKernel.studentListViewHandler ? HxChatKernel.studentListViewHandler.count : 0
        }
    }
    Loader {
        id: luckyDrawWindow
        active: false
        sourceComponent: HxLuckyDraw {
            studentList: HxChatKernel.studentListViewHandler ? HxChatKernel.studentListViewHandler.studentList : []
        }
    }
    Loader {
        id: registrationWindow
        active: false
        sourceComponent: HxRegistration {
            onlineStuCount: HxChatKernel.studentListViewHandler ? HxChatKernel.studentListViewHandler.count : 0
        }
    }
    Loader {
        id: fieldEffectWindow
        active: false
        sourceComponent: HxFieldEffect {
            volume: HxLiveConfigReplica.mixerChannel1Volume
        }
    }
    Connections {
        target: appraiseWindow.item
        function onVisibleChanged() { if (!appraiseWindow.item.visible) appraiseWindow.active = false }
    }
    Connections {
        target: answerSheetWindow.item
        function onVisibleChanged() { if (!answerSheetWindow.item.visible) answerSheetWindow.active = false }
    }
    Connections {
        target: luckyDrawWindow.item
        function onVisibleChanged() { if (!luckyDrawWindow.item.visible) luckyDrawWindow.active = false }
    }
    Connections {
        target: registrationWindow.item
        function onVisibleChanged() { if (!registrationWindow.item.visible) registrationWindow.active = false }
    }
    Connections {
        target: fieldEffectWindow.item
        function onVisibleChanged() { if (!fieldEffectWindow.item.visible) fieldEffectWindow.active = false }
    }
    function openToolWindow(loader) {
        loader.active = true
        root.placeWindow(loader.item)
        loader.item.show()
    }
    Connections {
        target: HxKernel.liveConfig.appraiseAppItem
        function onRequested() { root.openToolWindow(appraiseWindow) }
    }
    Connections {
        target: HxKernel.liveConfig.clickerAppItem
        function onRequested() { root.openToolWindow(answerSheetWindow) }
    }
    Connections {
        target: HxKernel.liveConfig.lotteryAppItem
        function onRequested() { root.openToolWindow(luckyDrawWindow) }
    }
    Connections {
        target: HxKernel.liveConfig.signsAppItem
        function onRequested() { root.openToolWindow(registrationWindow) }
    }
    Connections {
        target: HxKernel.liveConfig.effectsAppItem
        function onRequested() { root.openToolWindow(fieldEffectWindow) }
    }
    Connections {
        target: HxKernel.liveConfig.whitingAppItem
        function onRequested() {
            whitingWindow.active = true
            whitingWindow.item.show()
        }
    }
    Connections {
        target: HxKernel.liveConfig.screenShareAppItem
        function onRequested() { HxKernel.desktopShare.loadDesktopShare(whiteboardButton.mapToGlobal(0, 0)) }
    }
    Connections {
        target: HxKernel.liveConfig.audioAppItem
        function onRequested() { audioDialog.open() }
    }
    Connections {
        target: HxKernel.liveConfig.videoAppItem
        function onRequested() { videoDialog.open() }
    }
    Loader {
        id: whitingWindow
        active: false
        sourceComponent: HxWhitingWindow {}
    }
    Connections {
        target: whitingWindow.item
        function onVisibleChanged() { if (!whitingWindow.item.visible) whitingWindow.active = false }
    }

    // Only local files reach the players.
    function playLocal(url, player) {
        var path = String(url)
        if (path.indexOf("file://") !== 0)
            return
        if (String(player.source) === path)
            player.play()
        else
            player.source = url
    }
    FileDialog {
        id: audioDialog
        title: qsTr("Select a audio file")
        folder: shortcuts.home
        nameFilters: [qsTr("Audio files") + " (*.mp3)"]
        onAccepted: root.playLocal(fileUrl, HxAudioPlayerReplica)
    }
    FileDialog {
        id: videoDialog
        title: qsTr("Select a video file")
        folder: shortcuts.home
        nameFilters: [qsTr("Video files") + "(*.mp4)"]
        onAccepted: root.playLocal(fileUrl, HxVideoPlayerReplica)
    }

    HxWarningDialog {
        id: dismissDialog
        objectName: "dismissDialog"
        titleText: qsTr("Are you sure you want to dismiss?")
        bodyText: qsTr("The dismiss action will turn off live stream")
        buttonText: [qsTr("Cancel"), qsTr("Dismiss")]
        x: Screen.virtualX + (Screen.desktopAvailableWidth - width) / 2
        y: Screen.virtualY + (Screen.desktopAvailableHeight - height) / 2
        onAccepted: {
            root.classOffing = true
            root.classOffTicks = 0
            classOffPoll.start()
            HxKernel.dismiss()
        }
    }
    HxWarningDialog {
        id: noMicrophoneDialog
        objectName: "noMicrophoneDialog"
        titleText: qsTr("Can detect microphone")
        bodyText: qsTr("Please keep microphone cennect correct")
        buttonText: [qsTr("Cancel"), qsTr("Check audio")]
        x: Screen.virtualX + (Screen.desktopAvailableWidth - width) / 2
        y: Screen.virtualY + (Screen.desktopAvailableHeight - height) / 2
        onAccepted: microphonePage.open()
    }
}
