import QtQuick 2.12
import HxQuick.AudioUtils 1.0

// The microphone button's panel: the available microphones, the check and
// the settings on its tab 0.
HxEnterPanel {
    id: root

    heading: qsTr("selected Microphone")
    selectedName: HxAudioUtils.selectedInputDeviceName
    checkText: qsTr("check microphone")
    settingsText: qsTr("microphone settings")
    settingsIndex: 0
    checkLoader.source: "HxMicrophoneCheckPage.qml"

    function rebuild() {
        var rows = []
        var model = HxAudioUtils.availableInputAudioDevices
        for (var i = 0; i < model.rowCount(); ++i)
            rows.push({ deviceName: model.value(i), deviceId: "" })
        devices = rows
    }

    onAboutToShow: rebuild()
    onDeviceClicked: HxAudioUtils.selectedInputDeviceName = devices[index].deviceName
    Component.onCompleted: rebuild()

    Connections {
        target: HxAudioUtils
        function onSig_refreshInputCheckList() {
            root.rebuild()
        }
    }
}
