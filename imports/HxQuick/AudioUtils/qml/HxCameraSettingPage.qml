import QtQuick 2.12
import QtQuick.Controls 2.12
import QtMultimedia 5.9
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0
import HxQuick.AudioUtils 1.0
import "HxDeviceTexts.js" as Texts

// The camera tab: the preview with the beauty settings, the camera choice
// and the three marks. Opening the tab leaves a running camera running.
Item {
    id: root

    property var devices: []
    property bool firstChoice: true
    readonly property var whitening: HxKernel.liveConfig.whitening
    property alias combo: combo

    function rebuild() {
        devices = Texts.cameraList(HxCamera2.availableCameras, HxCamera2.selectedCameraId)
    }

    function choose(index) {
        if (index < 0 || index >= devices.length)
            return
        var ignore = firstChoice && HxCamera2.isRunning
        firstChoice = false
        if (ignore)
            return
        var id = devices[index].deviceId
        HxCamera2.selectedCameraId = id
        if (HxKernel.liveConfig.pipLiveMode)
            HxCamera2.start(id, false, "Format_YUV420P", Qt.size(1280, 720), 15.0)
        else
            HxCamera2.start(id)
    }

    Connections {
        target: HxCamera2
        function onSigRefreshCameraList() {
            root.rebuild()
        }
    }

    Component.onCompleted: {
        rebuild()
        choose(combo.currentIndex)
    }

    Rectangle {
        id: preview
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        width: 160
        height: 120
        color: "#484d5c"

        HxVideoOutput {
            id: videoOutput
            anchors.fill: parent
            visible: HxCamera2.status === Camera.ActiveStatus
            camera: HxCamera2
            enableMirror: root.whitening.mirrorEnabled
            enableSmooth: root.whitening.smoothEnabled
            enableWhite: root.whitening.whiteningEnabled
            smoothValue: root.whitening.smooth
            whiteValue: root.whitening.whitening
        }

        Image {
            anchors.centerIn: parent
            visible: !videoOutput.visible
            source: HxCamera2.selectedCameraId !== "" ? "../icon/CameraEnable.svg" : "../icon/CameraDisable.svg"
        }
    }

    Row {
        id: cameraRow
        x: 24
        anchors.top: preview.bottom
        anchors.topMargin: 20
        spacing: 10
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 14
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.primaryText
            text: qsTr("camera:")
        }
        HxComboBox {
            id: combo
            width: 250
            height: 30
            model: root.devices
            textRole: "deviceName"
            displayText: root.devices.length > 0 ? currentText : qsTr("no available camera")
            delegate: ItemDelegate {
                width: combo.width
                height: 30
                text: modelData.deviceName
                highlighted: combo.highlightedIndex === index
                background: Rectangle {
                    color: highlighted ? "#ffe6e0" : "#ffffff"
                }
            }
            onActivated: root.choose(index)
        }
    }

    Column {
        x: 24
        anchors.top: cameraRow.bottom
        anchors.topMargin: 16
        spacing: 12

        Text {
            font.pixelSize: 14
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.primaryText
            text: qsTr("my video:")
        }

        HxBeautyMark {
            objectName: "mirrorMark"
            text: qsTr("mirror")
            checked: root.whitening.mirrorEnabled
            onToggled: root.whitening.mirrorEnabled = !root.whitening.mirrorEnabled
        }

        Row {
            spacing: 10
            HxBeautyMark {
                objectName: "whiteningMark"
                text: qsTr("美白")
                checked: root.whitening.whiteningEnabled
                onToggled: root.whitening.whiteningEnabled = !root.whitening.whiteningEnabled
            }
            HxSlider {
                visible: root.whitening.whiteningEnabled
                anchors.verticalCenter: parent.verticalCenter
                width: 150
                from: root.whitening.minimumWhitening
                to: root.whitening.maximumWhitening
                value: root.whitening.whitening
                showText: Texts.percentOf(value, from, to)
                onMoved: root.whitening.whitening = value
            }
            Text {
                visible: root.whitening.whiteningEnabled
                font.pixelSize: 14
                font.family: HxStyle.cmsFontFamily
                color: "#4490f7"
                text: qsTr("reset")
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.whitening.whitening = 4.5
                }
            }
        }

        Row {
            spacing: 10
            HxBeautyMark {
                objectName: "smoothMark"
                text: qsTr("磨皮")
                checked: root.whitening.smoothEnabled
                onToggled: root.whitening.smoothEnabled = !root.whitening.smoothEnabled
            }
            HxSlider {
                visible: root.whitening.smoothEnabled
                anchors.verticalCenter: parent.verticalCenter
                width: 150
                from: root.whitening.minimumSmooth
                to: root.whitening.maximumSmooth
                value: root.whitening.smooth
                showText: Texts.percentOf(value, from, to)
                onMoved: root.whitening.smooth = value
            }
            Text {
                visible: root.whitening.smoothEnabled
                font.pixelSize: 14
                font.family: HxStyle.cmsFontFamily
                color: "#4490f7"
                text: qsTr("reset")
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.whitening.smooth = 0.055
                }
            }
        }
    }
}
