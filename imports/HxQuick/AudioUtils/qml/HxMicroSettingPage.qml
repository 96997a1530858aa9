import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.AudioUtils 1.0
import "HxDeviceTexts.js" as Texts

// The microphone tab. While checking it records 5 s from the chosen
// microphone and plays that back on the selected speaker, or records again
// at once when no speaker is selected; the end of the playback starts the
// next recording. Stopping, and the page's destruction, stop both devices.
Item {
    id: root

    property var devices: []
    property bool checking: false
    // The microphone the loop records from, so a change can stop it.
    property string checkDevice
    property int level: 0
    readonly property bool hasDevice: devices.length > 0
    property alias checkButton: checkButton
    property alias combo: combo

    function rebuild() {
        devices = Texts.deviceList(HxAudioUtils.availableInputAudioDevices, HxAudioUtils.selectedInputDeviceName)
    }

    function record() {
        HxAudioUtils.start(checkDevice, HxAudioUtils.testRecordWaveFile)
        recordTimer.restart()
    }

    function startCheck() {
        checking = true
        checkDevice = devices[combo.currentIndex] || ""
        if (HxAudioUtils.selectedOutputDeviceName !== "")
            HxAudioUtils.stop(HxAudioUtils.selectedOutputDeviceName)
        record()
    }

    function stopCheck() {
        checking = false
        recordTimer.stop()
        if (checkDevice !== "")
            HxAudioUtils.stop(checkDevice)
        if (HxAudioUtils.selectedOutputDeviceName !== "")
            HxAudioUtils.stop(HxAudioUtils.selectedOutputDeviceName)
    }

    function switchDevice(name) {
        if (!checking || name === checkDevice)
            return
        stopCheck()
        startCheck()
    }

    Timer {
        id: recordTimer
        interval: 5000
        onTriggered: {
            HxAudioUtils.stop(root.checkDevice)
            if (HxAudioUtils.selectedOutputDeviceName !== "")
                HxAudioUtils.start(HxAudioUtils.selectedOutputDeviceName, HxAudioUtils.testRecordWaveFile)
            else
                root.record()
        }
    }

    Connections {
        target: HxAudioUtils
        function onSig_inputdbChanged(db) {
            root.level = Texts.levelOf(db)
        }
        function onSig_outputStateChanged(state) {
            if (root.checking && state === 1 && !recordTimer.running)
                root.record()
        }
        function onSig_refreshInputCheckList() {
            root.rebuild()
        }
    }

    Component.onCompleted: {
        HxAudioUtils.inputVolume = 1.0
        rebuild()
    }
    Component.onDestruction: stopCheck()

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
            displayText: root.hasDevice ? currentText : qsTr("no available microphone")
            onActivated: root.switchDevice(root.devices[index])
        }
    }

    HxVolumeTipItem {
        x: root.checking ? deviceRow.x + deviceRow.width - width : deviceRow.x
        y: deviceRow.y + deviceRow.height + 6
        visible: checkButton.enabled
        tipPos: root.checking ? "rightTop" : "leftTop"
        showText: root.checking ? qsTr("if can't hear yourself voice, change microphone")
                                : qsTr("click check, speak to the microphone")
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
            value: HxAudioUtils.inputVolume * 100
            showText: Math.round(value) + "%"
            onMoved: HxAudioUtils.inputVolume = value / 100
        }
    }
}
