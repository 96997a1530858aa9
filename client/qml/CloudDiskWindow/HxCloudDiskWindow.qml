import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Dialogs 1.3
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The course files to pick from during a lesson. Closing only hides it;
// the ready window keeps it for the next request.
Window {
    id: root
    objectName: "HxCloudDiskWindow"
    width: 1040
    height: 600
    minimumWidth: 1040
    maximumWidth: 1040
    minimumHeight: 600
    maximumHeight: 600
    flags: Qt.Window | Qt.FramelessWindowHint
    title: qsTr("Cloud Disk")
    color: HxStyle.backgroundColor

    // The file list arrives with the cloud-disk back-end.
    readonly property var fileInfos: HxKernel.cloudDisk.fileInfos
    readonly property int fileCount: fileInfos ? (fileInfos.count !== undefined ? fileInfos.count : 0) : 0

    onVisibleChanged: HxKernel.cloudDiskWindowVisible = visible
    onClosing: {
        close.accepted = false
        visible = false
    }

    HxFramelessHelper {
        id: helper
        window: root
    }
    HxWindowTitleBar {
        id: titleBar
        helper: helper
        HxWindowCaption {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
        }
        Text {
            x: 78
            anchors.verticalCenter: parent.verticalCenter
            text: "?"
            color: HxStyle.secondaryText
            MouseArea { id: help; anchors.fill: parent; hoverEnabled: true }
            HxToolTip {
                delay: 0
                visible: help.containsMouse
                text: qsTr("Supported file types: PPT, WORD, PDF")
            }
        }
        HxWindowButtonBox {
            anchors.right: parent.right
            window: root
            helper: helper
            minimizeButtonVisible: false
            maximizeButtonVisible: false
        }
    }
    Item {
        anchors.fill: parent
        anchors.topMargin: titleBar.height
        Text {
            objectName: "fileCount"
            x: 24
            y: 20
            text: qsTr("A total of %1 file").arg(root.fileCount)
            font.pixelSize: 14
            color: HxStyle.primaryText
        }
        HxRaisedButton {
            anchors.right: parent.right
            anchors.rightMargin: 24
            y: 12
            width: 96
            height: 36
            text: qsTr("Upload File 1")
            enabled: HxKernel.roomStatus !== HxKernel.Disabled
            onClicked: uploadDialog.open()
        }
        Rectangle {
            x: 24
            y: 64
            width: parent.width - 48
            height: parent.height - 88
            color: "#ffffff"
            radius: 4
            Row {
                x: 24
                height: 60
                Repeater {
                    model: [{ t: qsTr("File Name"), w: 1040 - 48 - 48 - 164 - 92 - 92 - 72 - 16 },
                        { t: qsTr("Upload Time"), w: 164 }, { t: qsTr("File Size"), w: 92 },
                        { t: qsTr("Uploader"), w: 92 }, { t: qsTr("Status"), w: 72 }]
                    Text { width: modelData.w; height: 60; verticalAlignment: Text.AlignVCenter
                        text: modelData.t; font.pixelSize: 14; color: HxStyle.secondaryText }
                }
            }
        }
    }
    FileDialog {
        id: uploadDialog
        title: qsTr("Upload File 1")
        folder: shortcuts.home
        nameFilters: [qsTr("all files") + " (*.doc *.docx *.ppt *.pptx *.pdf)", qsTr("doc files") + " (*.doc *.docx)",
            qsTr("ppt files") + " (*.ppt *.pptx)", qsTr("pdf files") + " (*.pdf)"]
        onAccepted: {
            if (typeof HxKernel.cloudDisk.uploadFile1 === "function")
                HxKernel.cloudDisk.uploadFile1(fileUrl)
        }
    }
    HxWindowFrame {}
}
