import QtQuick 2.12
import HxQuick.AudioUtils 1.0

// The speaker button's panel: the available speakers, the check and
// the settings on its tab 1.
HxEnterPanel {
    id: root

    heading: qsTr("selected speaker")
    selectedName: HxAudioUtils.selectedOutputDeviceName
    checkText: qsTr("check speaker")
    settingsText: qsTr("speaker settings")
    settingsIndex: 1
    checkLoader.source: "HxSpeakerCheckPage.qml"

    function rebuild() {
        var rows = []
        var model = HxAudioUtils.availableOutputAudioDevices
        for (var i = 0; i < model.rowCount(); ++i)
            rows.push({ deviceName: model.value(i), deviceId: "" })
        devices = rows
    }

    onAboutToShow: rebuild()
    onDeviceClicked: HxAudioUtils.selectedOutputDeviceName = devices[index].deviceName
    Component.onCompleted: rebuild()

    Connections {
        target: HxAudioUtils
        function onSig_refreshOutputCheckList() {
            root.rebuild()
        }
    }
}
