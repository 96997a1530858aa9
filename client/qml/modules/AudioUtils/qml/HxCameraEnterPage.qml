import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.AudioUtils 1.0

// The camera choice as a plain list until the device pages are built.
Popup {
    id: root
    objectName: "HxCameraEnterPage"
    width: 240
    height: Math.max(40, list.contentHeight + 16)
    onOpened: list.model = HxCamera2.availableCameras
    Connections {
        target: HxCamera2
        function onSigRefreshCameraList() { list.model = HxCamera2.availableCameras }
    }
    ListView {
        id: list
        anchors.fill: parent
        delegate: Text {
            width: ListView.view.width
            height: 28
            verticalAlignment: Text.AlignVCenter
            text: modelData ? modelData.deviceName : ""
            color: modelData && modelData.deviceId === HxCamera2.selectedCameraId ? "#ff5722" : "#484d5c"
            MouseArea {
                anchors.fill: parent
                onClicked: HxCamera2.selectedCameraId = modelData.deviceId
            }
        }
    }
}
