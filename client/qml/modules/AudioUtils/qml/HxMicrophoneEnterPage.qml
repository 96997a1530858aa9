import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.AudioUtils 1.0

// The device choice as a plain list until the device pages are built.
Popup {
    id: root
    objectName: "HxMicrophoneEnterPage"
    width: 240
    height: Math.max(40, list.contentHeight + 16)
    function enterSettingPage(index) {
        settingPage = index
        open()
    }
    property int settingPage: 0
    ListView {
        id: list
        anchors.fill: parent
        model: HxAudioUtils.availableInputAudioDevices
        delegate: Text {
            width: ListView.view.width
            height: 28
            verticalAlignment: Text.AlignVCenter
            text: modelData ? modelData.deviceName : ""
            color: modelData && modelData.deviceName === HxAudioUtils.selectedInputDeviceName ? "#ff5722" : "#484d5c"
            MouseArea {
                anchors.fill: parent
                onClicked: HxAudioUtils.selectedInputDeviceName = modelData.deviceName
            }
        }
    }
}
