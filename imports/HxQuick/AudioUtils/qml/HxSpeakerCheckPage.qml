import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.AudioUtils 1.0
import "HxDeviceTexts.js" as Texts

// The speaker check: each speaker in turn becomes the selected one and plays
// the test sound, again 500 ms after each end, until the teacher answers.
// Closing stops the selected speaker.
HxCheckWindow {
    id: root

    property int level: 0
    // Read at the moment of use: a change handler of `current` runs before
    // bindings on it are brought up to date.
    function currentDevice() {
        return current < devices.length ? devices[current] : ""
    }

    title: qsTr("Speaker check")
    checkingOneText: qsTr("checking speaker")
    checkingManyText: qsTr("have %1 speakers, checking %2 speaker")
    promptText: qsTr("Can you hear voice?")
    finishedText: qsTr("All speakers checked")
    noDeviceText: qsTr("No speaker detected")

    function rebuild() {
        devices = Texts.deviceList(HxAudioUtils.availableOutputAudioDevices, HxAudioUtils.selectedOutputDeviceName)
        if (current !== 0)
            current = 0
        else
            useCurrentDevice()
    }

    function stopDevices() {
        playTimer.stop()
        if (HxAudioUtils.selectedOutputDeviceName !== "")
            HxAudioUtils.stop(HxAudioUtils.selectedOutputDeviceName)
    }

    function useCurrentDevice() {
        if (currentDevice() === "" || finished)
            return
        stopDevices()
        HxAudioUtils.selectedOutputDeviceName = currentDevice()
        playTimer.restart()
    }

    onCurrentChanged: useCurrentDevice()
    onCanClicked: close()
    onLastRefused: stopDevices()
    onRecheckClicked: {
        finished = false
        rebuild()
    }
    onClosing: stopDevices()

    Component.onCompleted: {
        HxAudioUtils.outputVolume = 1.0
        rebuild()
    }
    Component.onDestruction: stopDevices()

    Timer {
        id: playTimer
        interval: 500
        onTriggered: {
            if (root.hasDevice && !root.finished)
                HxAudioUtils.start(root.currentDevice(), HxAudioUtils.testPalyWaveFile)
        }
    }

    Connections {
        target: HxAudioUtils
        function onSig_outputdbChanged(db) {
            root.level = Texts.levelOf(db)
        }
        function onSig_outputStateChanged(state) {
            if (state === 1 && root.hasDevice && !root.finished)
                playTimer.restart()
        }
        function onSig_refreshOutputCheckList() {
            if (!root.finished)
                root.rebuild()
        }
    }

    HxDeviceCheckRows {
        anchors.fill: parent
        label: root.hasDevice ? qsTr("speaker%1 :").arg(root.current + 1) : qsTr("speaker:")
        emptyText: qsTr("no available speaker")
        devices: root.devices
        current: root.current
        comboEnabled: root.hasDevice && !root.finished
        volume: HxAudioUtils.outputVolume
        level: root.level
        onChosen: root.current = index
        onVolumeMoved: HxAudioUtils.outputVolume = value
    }
}
