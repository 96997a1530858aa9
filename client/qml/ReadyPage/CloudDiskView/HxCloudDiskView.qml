import QtQuick 2.15
import QtQuick.Dialogs 1.3
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The room's course files: upload, share with the class, download or open
// the local copy, remove.
FocusScope {
    id: root
    objectName: "HxCloudDiskView"
    HxEventTrackingScope.category: qsTr("CloudDiskView")
    readonly property var cloudDisk: HxKernel.cloudDisk
    readonly property var fileInfos: cloudDisk.fileInfos
    readonly property int fileCount: list.count
    readonly property bool roomUsable: HxKernel.roomStatus !== HxKernel.Disabled
    // The file whose question or folder dialog is open.
    property var target: null

    function askForFolder(info) {
        target = info
        folderDialog.open()
    }
    function showNotice(text) {
        notice.titleText = text
        notice.show()
    }
    function openOrAskAgain(info) {
        if (info.localFileIsExist(info.filePath)) {
            info.openLocalPath(info.filePath)
        } else {
            target = info
            downloadAgainDialog.show()
        }
    }

    Connections {
        target: root.cloudDisk
        // The choice is made in this view's file dialog, which holds the
        // focus at that moment: the header says which face asked.
        function onFileIsEmpty() {
            if (root.activeFocus || header.choosing)
                root.showNotice(qsTr("file is empty"))
        }
        function onFileIsExist(name) {
            if (root.activeFocus || header.choosing)
                root.showNotice(qsTr("File \"%1\" already exists").arg(name))
        }
    }

    HxCloudDiskHeader {
        id: header
        width: parent.width
        onUploadRequested: root.forceActiveFocus()
    }
    Rectangle {
        id: card
        x: 24
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: parent.width - 48
        color: "#ffffff"
        radius: 4
        Row {
            id: columns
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
                readonly property int status: file.status
                readonly property bool completed: status === HxCloudFileInfo.Completed
                readonly property bool inUse: root.cloudDisk.activeFileInfo !== null
                    && root.cloudDisk.activeFileInfo.fileLink === file.fileLink
                readonly property bool actionsShown: hovered && completed
                property bool confirming: false
                width: list.width
                info: file
                markShared: !file.isProtected
                onHoveredChanged: if (!hovered) confirming = false

                Connections {
                    target: row.file
                    function onImageListIsEmpty() {
                        row.file.deleteFile()
                        root.showNotice(qsTr("file is empty"))
                    }
                }

                Text {
                    objectName: "statusText"
                    anchors.verticalCenter: parent.verticalCenter
                    opacity: row.actionsShown ? 0 : 1
                    Behavior on opacity { NumberAnimation { duration: 225 } }
                    text: row.status === HxCloudFileInfo.Completed ? qsTr("Ready")
                        : row.status === HxCloudFileInfo.UploadFailed || row.status === HxCloudFileInfo.FileNotFound
                          ? qsTr("Upload Failed")
                        : row.status === HxCloudFileInfo.DownloadFailed ? qsTr("Download Failed") : ""
                    color: row.completed ? HxStyle.primaryText : "#df3c39"
                    font.family: HxStyle.cmsFontFamily
                    font.pixelSize: 14
                    MouseArea {
                        anchors.fill: parent
                        enabled: !row.completed
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: {
                            if (row.status === HxCloudFileInfo.FileNotFound) {
                                root.target = row.file
                                notFoundDialog.show()
                            } else if (row.status === HxCloudFileInfo.UploadFailed
                                       || row.status === HxCloudFileInfo.DownloadFailed) {
                                row.file.reloadCourseware()
                            }
                        }
                    }
                }
                HxProgressCircular2 {
                    objectName: "spinner"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.status === HxCloudFileInfo.Transferring || row.status === HxCloudFileInfo.ReloadFile
                    width: 24
                    height: 24
                    color: "#ff895f"
                    trackColor: "#cccccc"
                    duration: 1000
                }
                Row {
                    objectName: "actions"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: opacity > 0
                    opacity: row.actionsShown ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 225 } }
                    enabled: root.roomUsable
                    HxIconButton {
                        id: share
                        objectName: "shareButton"
                        width: 24
                        height: 24
                        source: "qrc:/ReadyPage/CloudDiskView/res/share.svg"
                        onClicked: row.file.updateProtected(!row.file.isProtected)
                        HxToolTip { visible: share.containsMouse; text: qsTr("Classroom sharing") }
                    }
                    HxIconButton {
                        id: fetch
                        objectName: "downloadButton"
                        width: 24
                        height: 24
                        source: row.file.hasLocalFile ? "qrc:/ReadyPage/CloudDiskView/res/doc_open.svg"
                                                      : "qrc:/ReadyPage/CloudDiskView/res/download.svg"
                        onClicked: row.file.hasLocalFile ? root.openOrAskAgain(row.file) : root.askForFolder(row.file)
                        HxToolTip {
                            visible: fetch.containsMouse
                            text: row.file.hasLocalFile ? qsTr("Open") : qsTr("Download")
                        }
                    }
                    HxIconButton {
                        id: remove
                        objectName: "removeButton"
                        visible: !row.inUse
                        width: 24
                        height: 24
                        source: "qrc:/ReadyPage/CloudDiskView/res/remove.svg"
                        onClicked: row.confirming = true
                        HxToolTip { visible: remove.containsMouse; text: qsTr("Remove") }
                    }
                }
                // Slides in from the row's right edge, 16 px right of this
                // column.
                Rectangle {
                    objectName: "confirmRemove"
                    width: 88
                    height: 60
                    x: row.confirming && !row.inUse ? 72 + 16 - 88 : 72 + 16
                    Behavior on x { NumberAnimation { duration: 225; easing.type: Easing.OutCubic } }
                    color: HxStyle.dangerColor
                    Text {
                        anchors.centerIn: parent
                        text: qsTr("Comfirm")
                        color: "#ffffff"
                        font.family: HxStyle.cmsFontFamily
                        font.pixelSize: 14
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: row.confirming
                        onClicked: {
                            row.confirming = false
                            row.file.deleteFile()
                        }
                    }
                }
            }
        }
        Column {
            objectName: "emptyState"
            visible: root.fileCount === 0
            anchors.centerIn: parent
            spacing: 16
            Image {
                width: 381
                height: 251
                source: "qrc:/ReadyPage/CloudDiskView/res/emptyBg.png"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("No one has uploaded the courseware")
                font.pixelSize: 14
                color: HxStyle.primaryColor
            }
        }
    }

    FileDialog {
        id: folderDialog
        title: qsTr("Download")
        folder: shortcuts.home
        selectFolder: true
        onAccepted: {
            // A URL: the file back-end makes it a local path.
            if (root.target)
                root.target.downloadSourceFile(fileUrl.toString())
        }
    }
    HxDangerDialog {
        id: downloadAgainDialog
        objectName: "downloadAgainDialog"
        titleText: qsTr("No found this file")
        bodyText: qsTr("No found this file, you can download the file again")
        buttonText: [qsTr("Cancel"), qsTr("Download")]
        onAccepted: folderDialog.open()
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
}
