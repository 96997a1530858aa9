import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.AudioUtils 1.0

// The device choice as a plain list until the device pages are built.
Popup {
    id: root
    objectName: "HxSpeakerEnterPage"
    width: 240
    height: Math.max(40, list.contentHeight + 16)
    ListView {
        id: list
        anchors.fill: parent
        model: HxAudioUtils.availableOutputAudioDevices
        delegate: Text {
            width: ListView.view.width
            height: 28
            verticalAlignment: Text.AlignVCenter
            text: modelData ? modelData.deviceName : ""
            color: modelData && modelData.deviceName === HxAudioUtils.selectedOutputDeviceName ? "#ff5722" : "#484d5c"
            MouseArea {
                anchors.fill: parent
                onClicked: HxAudioUtils.selectedOutputDeviceName = modelData.deviceName
            }
        }
    }
}
