import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.AudioUtils 1.0
import "HxDeviceTexts.js" as Texts

// The microphone check: each microphone in turn becomes the selected one and
// runs the record-and-play loop of the microphone tab until the teacher
// answers. Closing stops the selected microphone and speaker.
HxCheckWindow {
    id: root

    property int level: 0
    // Read at the moment of use: a change handler of `current` runs before
    // bindings on it are brought up to date.
    function currentDevice() {
        return current < devices.length ? devices[current] : ""
    }

    title: qsTr("Micro check")
    checkingOneText: qsTr("checking microphone")
    checkingManyText: qsTr("have %1 microphones, checking %2 microphone")
    promptText: qsTr("Speak to the microphone") + "\n" + qsTr("Can you see the volume wave?")
    finishedText: qsTr("All microphones checked")
    noDeviceText: qsTr("No microphone detected")

    function rebuild() {
        devices = Texts.deviceList(HxAudioUtils.availableInputAudioDevices, HxAudioUtils.selectedInputDeviceName)
        if (current !== 0)
            current = 0
        else
            useCurrentDevice()
    }

    function stopDevices() {
        recordTimer.stop()
        if (HxAudioUtils.selectedInputDeviceName !== "")
            HxAudioUtils.stop(HxAudioUtils.selectedInputDeviceName)
        if (HxAudioUtils.selectedOutputDeviceName !== "")
            HxAudioUtils.stop(HxAudioUtils.selectedOutputDeviceName)
    }

    function record() {
        if (finished || currentDevice() === "")
            return
        HxAudioUtils.start(currentDevice(), HxAudioUtils.testRecordWaveFile)
        recordTimer.restart()
    }

    function useCurrentDevice() {
        if (currentDevice() === "" || finished)
            return
        stopDevices()
        HxAudioUtils.selectedInputDeviceName = currentDevice()
        record()
    }

    onCurrentChanged: useCurrentDevice()
    onCanClicked: {
        finished = true
        stopDevices()
        close()
    }
    onLastRefused: stopDevices()
    onRecheckClicked: {
        finished = false
        rebuild()
    }
    onClosing: stopDevices()

    Component.onCompleted: {
        HxAudioUtils.inputVolume = 1.0
        HxAudioUtils.outputVolume = 1.0
        rebuild()
    }
    Component.onDestruction: stopDevices()

    Timer {
        id: recordTimer
        interval: 5000
        onTriggered: {
            HxAudioUtils.stop(root.currentDevice())
            if (root.finished)
                return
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
            if (state === 1 && !root.finished && !recordTimer.running)
                root.record()
        }
        function onSig_refreshInputCheckList() {
            if (!root.finished)
                root.rebuild()
        }
    }

    HxDeviceCheckRows {
        anchors.fill: parent
        label: root.hasDevice ? qsTr("microphone%1 :").arg(root.current + 1) : qsTr("microphone:")
        emptyText: qsTr("no available microphone")
        devices: root.devices
        current: root.current
        comboEnabled: root.hasDevice && !root.finished
        volume: HxAudioUtils.inputVolume
        level: root.level
        onChosen: root.current = index
        onVolumeMoved: HxAudioUtils.inputVolume = value
    }
}
