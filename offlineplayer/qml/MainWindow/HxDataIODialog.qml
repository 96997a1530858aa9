import QtQuick 2.12
import QtQuick.Window 2.5
import QtQuick.Controls 2.5
import QtQuick.Dialogs 1.3
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0

// Moving the records and lessons to another folder and back.
Window {
    id: root
    objectName: "dataIODialog"
    property string viewState: "close"
    readonly property bool exporting: viewState === "export"
    property string statusText
    property bool statusIsError: false

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    width: 650
    height: content.y + content.height + 24
    color: "#ffffff"
    title: exporting ? qsTr("Export") : qsTr("Import")

    function openAs(mode) {
        viewState = mode
        setStatus(exporting ? qsTr("Please select export path") : qsTr("Please select import path"), false)
        show()
        requestActivate()
    }
    function setStatus(text, error) {
        statusText = text
        statusIsError = error
    }
    onVisibleChanged: if (!visible) viewState = "close"
    onClosing: {
        close.accepted = false
        hide()
    }

    HxDataIOManager {
        id: manager
        onPathCannotBeDesktop: root.setStatus(qsTr("path cannot be desktop"), true)
        onPathNotExist: root.setStatus(qsTr("path not exist"), true)
        onPathIsNotEmpty: root.setStatus(qsTr("Please select an empty folder"), true)
        onSavePathChanged: {
            if (savePath !== "")
                root.setStatus(root.exporting ? qsTr("Waiting for export") : qsTr("Waiting for import"), false)
        }
        onBeginExport: root.setStatus(qsTr("Exporting, please wait..."), false)
        onEndExport: root.setStatus(qsTr("Successful export"), false)
        onBeginImport: root.setStatus(qsTr("Importing, please wait..."), false)
        onEndImport: root.setStatus(qsTr("Successful import"), false)
        onImportFileError: root.setStatus(qsTr("Import file is not exist"), true)
        onAccountMismatch: root.setStatus(qsTr("Account mismatch"), true)
    }

    HxFramelessHelper {
        id: helper
        window: root
        titleBarHeight: HxStyle.titleBarHeight
    }
    HxWindowFrame {
        anchors.fill: parent
    }
    HxWindowTitleBar {
        id: titleBar
        helper: helper
        Text {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 14
            color: HxStyle.primaryText
        }
        HxWindowButtonBox {
            anchors.right: parent.right
            window: root
            helper: helper
            minimizeButtonVisible: false
            maximizeButtonVisible: false
        }
    }

    Column {
        id: content
        x: 32
        y: titleBar.height + 16
        width: root.width - 64
        spacing: 16

        Row {
            spacing: 12
            Text {
                width: 120
                text: qsTr("Current Path")
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 14
                color: HxStyle.primaryText
            }
            Flickable {
                width: content.width - 132
                height: 20
                clip: true
                contentWidth: currentText.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                Text {
                    id: currentText
                    textFormat: Text.PlainText
                    text: manager.currentPath
                    font.family: HxStyle.cmsFontFamily
                    font.pixelSize: 14
                    color: HxStyle.secondaryText
                }
            }
        }
        Row {
            spacing: 12
            Text {
                width: 120
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Select Path")
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 14
                color: HxStyle.primaryText
            }
            Rectangle {
                width: content.width - 132 - 60
                height: 36
                radius: 4
                border.color: "#e6e6e6"
                HxTextField {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    readOnly: true
                    text: manager.savePath
                }
            }
            HxStrokedButton {
                width: 48
                height: 36
                text: "..."
                onClicked: {
                    // Each time from the home folder, not from wherever the
                    // program was started.
                    folderDialog.folder = folderDialog.shortcuts.home
                    folderDialog.open()
                }
            }
        }
        Row {
            spacing: 12
            Text {
                width: 120
                text: root.exporting ? qsTr("Export Status") : qsTr("Import Status")
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 14
                color: HxStyle.primaryText
            }
            Text {
                objectName: "ioStatusText"
                width: content.width - 132
                text: root.statusText
                color: root.statusIsError ? "#ff0000" : "#000000"
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }
        HxRaisedButton {
            objectName: "ioStartButton"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 38
            text: root.exporting ? qsTr("Start exporting") : qsTr("Start importing")
            enabled: manager.savePath !== "" && manager.ioStatus !== HxDataIOManager.InTransmission
            onClicked: root.exporting ? manager.exportData() : manager.importData()
        }
    }

    FileDialog {
        id: folderDialog
        title: qsTr("View Folder")
        selectFolder: true
        folder: shortcuts.home
        onAccepted: manager.setSavePath(HxKernel.localPath(folderDialog.fileUrl), root.exporting)
    }
}
