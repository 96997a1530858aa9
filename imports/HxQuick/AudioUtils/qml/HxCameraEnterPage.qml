import QtQuick 2.12
import HxQuick.AudioUtils 1.0
import "HxDeviceTexts.js" as Texts

// The camera button's panel: the cameras, selected first, and the settings
// on its tab 2. There is no camera check.
HxEnterPanel {
    id: root

    heading: qsTr("selected camera")
    selectedName: HxCamera2.selectedCameraId
    checkText: ""
    settingsText: qsTr("camera settings")
    settingsIndex: 2

    function rebuild() {
        devices = Texts.cameraList(HxCamera2.availableCameras, HxCamera2.selectedCameraId)
    }

    onAboutToShow: rebuild()
    onDeviceClicked: HxCamera2.selectedCameraId = devices[index].deviceId
    Component.onCompleted: rebuild()

    Connections {
        target: HxCamera2
        function onSigRefreshCameraList() {
            root.rebuild()
        }
    }
}
