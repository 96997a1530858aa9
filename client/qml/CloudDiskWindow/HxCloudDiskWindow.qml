import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Dialogs 1.3
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0
import "../ReadyPage/CloudDiskView"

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

    readonly property var cloudDisk: HxKernel.cloudDisk
    readonly property var fileInfos: cloudDisk.fileInfos
    readonly property int fileCount: list.count
    // True while this window's chosen file is handed over: the disk answers
    // an empty or known file at once, while the dialog still has the focus.
    property bool choosing: false
    property var target: null

    function showNotice(text) {
        notice.titleText = text
        notice.show()
    }
    function pick(info, inUse) {
        if (inUse)
            return
        if (info.localStatus === HxCloudFileInfo.LocalCoursewareCanShow) {
            root.visible = false
            root.cloudDisk.showConfirmDialog(info)
        } else if (info.localStatus === HxCloudFileInfo.LocalUploadFailed
                   || info.localStatus === HxCloudFileInfo.LocalDownloadFailed) {
            info.reloadCourseware()
        } else if (info.localStatus === HxCloudFileInfo.LocalFileNotFound) {
            root.target = info
            notFoundDialog.show()
        }
    }

    Connections {
        target: root.cloudDisk
        function onFileIsEmpty() {
            if (root.active || root.choosing)
                root.showNotice(qsTr("file is empty"))
        }
        function onFileIsExist(name) {
            if (root.active || root.choosing)
                root.showNotice(qsTr("File \"%1\" already exists").arg(name))
        }
    }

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
        HxColorIcon {
            x: 78
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: "qrc:/ReadyPage/CloudDiskView/res/tooltip.svg"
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
            id: card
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
                    model: [{ t: qsTr("File Name"), w: card.width - 24 - 164 - 92 - 92 - 72 - 16 },
                        { t: qsTr("Upload Time"), w: 164 }, { t: qsTr("File Size"), w: 92 },
                        { t: qsTr("Uploader"), w: 92 }, { t: qsTr("Status"), w: 72 }]
                    Text { width: modelData.w; height: 60; verticalAlignment: Text.AlignVCenter
                        text: modelData.t; font.pixelSize: 14; color: HxStyle.secondaryText }
                }
            }
            ListView {
                id: list
                objectName: "fileList"
                anchors.fill: parent
                anchors.topMargin: 60
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.fileInfos
                delegate: HxCloudFileRow {
                    id: row
                    readonly property var file: modelData
                    readonly property int localStatus: file.localStatus
                    readonly property bool inUse: root.cloudDisk.activeFileInfo !== null
                        && root.cloudDisk.activeFileInfo.fileLink === file.fileLink
                    width: list.width
                    info: file

                    Item {
                        anchors.fill: parent
                        opacity: pick.pressed ? 0.5 : 1
                        Text {
                            objectName: "statusText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.inUse ? qsTr("In Use")
                                : row.localStatus === HxCloudFileInfo.LocalCoursewareCanShow ? qsTr("Open")
                                : row.localStatus === HxCloudFileInfo.LocalUploadFailed ? qsTr("Upload Failed")
                                : row.localStatus === HxCloudFileInfo.LocalDownloadFailed ? qsTr("Download Failed") : ""
                            color: row.inUse ? "#737885"
                                : row.localStatus === HxCloudFileInfo.LocalCoursewareCanShow ? "#ff895f" : "#df3c39"
                            font.family: HxStyle.cmsFontFamily
                            font.pixelSize: 14
                        }
                        HxProgressCircular2 {
                            objectName: "spinner"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !row.inUse && row.localStatus === HxCloudFileInfo.LocalTransferring
                            width: 24
                            height: 24
                            color: "#ff895f"
                            trackColor: "#cccccc"
                            duration: 1000
                        }
                        MouseArea {
                            id: pick
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.pick(row.file, row.inUse)
                        }
                    }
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
            root.choosing = true
            root.cloudDisk.uploadFile1(fileUrl)
            root.choosing = false
        }
    }
    HxDangerDialog {
        id: notFoundDialog
        objectName: "notFoundDialog"
        titleText: qsTr("No found this file")
        bodyText: qsTr("The file may have been moved or deleted,please upload it again")
        buttonText: ["", qsTr("I Know")]
        onAccepted: {
            if (root.target && root.target.status === HxCloudFileInfo.FileNotFound)
                root.target.deleteFile()
        }
    }
    HxWarningDialog {
        id: notice
        objectName: "cloudDiskNotice"
        buttonText: ["", qsTr("I Know")]
    }
    HxWindowFrame {}
}
