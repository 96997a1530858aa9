import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.AudioUtils 1.0
import "HxDeviceTexts.js" as Texts

// The speaker tab. While checking it plays the test sound on the chosen
// speaker, and again 100 ms after each end of the playback and each change
// of speaker. Stopping stops the speaker; the page's destruction also puts
// the output volume back to full.
Item {
    id: root

    property var devices: []
    property bool checking: false
    property string checkDevice
    property int level: 0
    readonly property bool hasDevice: devices.length > 0
    property alias checkButton: checkButton
    property alias combo: combo

    function rebuild() {
        devices = Texts.deviceList(HxAudioUtils.availableOutputAudioDevices, HxAudioUtils.selectedOutputDeviceName)
    }

    function play() {
        HxAudioUtils.start(checkDevice, HxAudioUtils.testPalyWaveFile)
    }

    function startCheck() {
        checking = true
        checkDevice = devices[combo.currentIndex] || ""
        play()
    }

    function stopCheck() {
        checking = false
        replayTimer.stop()
        if (checkDevice !== "")
            HxAudioUtils.stop(checkDevice)
    }

    function switchDevice(name) {
        if (!checking || name === checkDevice)
            return
        HxAudioUtils.stop(checkDevice)
        checkDevice = name
        replayTimer.restart()
    }

    Timer {
        id: replayTimer
        interval: 100
        onTriggered: if (root.checking) root.play()
    }

    Connections {
        target: HxAudioUtils
        function onSig_outputdbChanged(db) {
            root.level = Texts.levelOf(db)
        }
        function onSig_outputStateChanged(state) {
            if (root.checking && state === 1)
                replayTimer.restart()
        }
        function onSig_refreshOutputCheckList() {
            root.rebuild()
        }
    }

    Component.onCompleted: rebuild()
    Component.onDestruction: {
        HxAudioUtils.outputVolume = 1.0
        stopCheck()
    }

    Row {
        id: deviceRow
        x: 24
        y: 24
        spacing: 10

        HxStrokedButton {
            id: checkButton
            objectName: "checkButton"
            width: 64
            height: 30
            enabled: root.hasDevice
            text: root.checking ? qsTr("stop") : qsTr("check")
            onClicked: root.checking ? root.stopCheck() : root.startCheck()
        }

        HxComboBox {
            id: combo
            width: 260
            height: 30
            model: root.devices
            displayText: root.hasDevice ? currentText : qsTr("no available speaker")
            onActivated: root.switchDevice(root.devices[index])
        }
    }

    HxVolumeTipItem {
        x: root.checking ? deviceRow.x + deviceRow.width - width : deviceRow.x
        y: deviceRow.y + deviceRow.height + 6
        visible: checkButton.enabled
        tipPos: root.checking ? "rightTop" : "leftTop"
        showText: root.checking ? qsTr("if can't hear test voice, change speaker")
                                : qsTr("click check, make sure can hear voice")
    }

    Row {
        id: waveRow
        x: 24
        y: deviceRow.y + 100
        spacing: 10
        Text {
            font.pixelSize: 14
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.primaryText
            text: qsTr("volume wave :")
        }
        HxLevelBars {
            objectName: "levelBars"
            anchors.verticalCenter: parent.verticalCenter
            level: root.level
            active: root.hasDevice
        }
    }

    Row {
        x: 24
        y: waveRow.y + 40
        spacing: 10
        Text {
            font.pixelSize: 14
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.primaryText
            text: qsTr("volume :")
        }
        HxSlider {
            id: volumeSlider
            anchors.verticalCenter: parent.verticalCenter
            from: 0
            to: 100
            stepSize: 1
            value: HxAudioUtils.outputVolume * 100
            showText: Math.round(value) + "%"
            onMoved: HxAudioUtils.outputVolume = value / 100
        }
    }
}
