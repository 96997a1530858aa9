import QtQuick 2.12
import QtQuick.Dialogs 1.3
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0
import "../Controls"

// Where lessons are saved, and what this program is.
Item {
    id: root
    readonly property var settings: HxKernel.settings

    onVisibleChanged: pathField.text = settings.downloadPath
    Component.onCompleted: pathField.text = settings.downloadPath

    Connections {
        target: root.settings
        function onPathCannotBeDesktop() { root.warn(qsTr("path cannot be desktop")) }
        function onPathNotExist() { root.warn(qsTr("path not exist")) }
    }
    function warn(text) {
        warning.titleText = text
        warning.show()
    }

    HxRaisedButton {
        objectName: "saveButton"
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: 20
        height: 40
        text: qsTr("Save")
        enabled: pathField.text !== ""
        onClicked: root.settings.downloadPath = pathField.text
    }

    Column {
        x: 24
        y: 80
        width: parent.width - 48
        spacing: 20

        HxCard {
            width: parent.width
            titleText: qsTr("Dwonlaod Path")
            bodyHeight: 100
            Column {
                x: 24
                width: parent.width - 48
                spacing: 10
                Text {
                    text: qsTr("File Manager  File default save path:")
                    font.family: HxStyle.cmsFontFamily
                    font.pixelSize: 14
                    color: HxStyle.primaryText
                }
                Row {
                    spacing: 10
                    Rectangle {
                        width: 600
                        height: 36
                        radius: 4
                        border.color: "#e6e6e6"
                        HxTextField {
                            id: pathField
                            objectName: "downloadPathField"
                            anchors.fill: parent
                            anchors.leftMargin: 8
                        }
                    }
                    HxStrokedButton {
                        height: 36
                        text: "..."
                        onClicked: folderDialog.open()
                    }
                }
            }
        }

        HxCard {
            width: parent.width
            titleText: qsTr("About")
            bodyHeight: 150
            Row {
                x: 24
                spacing: 40
                Column {
                    spacing: 8
                    Text {
                        text: "DuviDazudOze"
                        font.family: HxStyle.cmsFontFamily
                        font.pixelSize: 14
                        color: HxStyle.primaryText
                    }
                    // The web site's address, drawn module by module on
                    // white with whole-pixel modules and a quiet zone of
                    // four, so a phone's camera reads it off the screen.
                    Canvas {
                        id: qrCode
                        objectName: "webSiteQrCode"
                        width: 92
                        height: 92
                        readonly property var rows: HxKernel.webSiteQrCode
                        visible: rows.length > 0
                        onRowsChanged: requestPaint()
                        onPaint: {
                            var context = getContext("2d")
                            context.fillStyle = "#ffffff"
                            context.fillRect(0, 0, width, height)
                            var count = rows.length
                            if (count === 0)
                                return
                            var module = Math.max(1, Math.floor(width / (count + 8)))
                            var origin = Math.floor((width - module * count) / 2)
                            context.fillStyle = "#000000"
                            for (var y = 0; y < count; ++y) {
                                for (var x = 0; x < count; ++x) {
                                    if (rows[y].charAt(x) === "1")
                                        context.fillRect(origin + x * module, origin + y * module, module, module)
                                }
                            }
                        }
                    }
                }
                Column {
                    spacing: 8
                    Text {
                        text: qsTr("Version Info")
                        font.family: HxStyle.cmsFontFamily
                        font.pixelSize: 14
                        font.bold: true
                        color: HxStyle.primaryText
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: "mivon player" + "(" + HxVersion.version + ")"
                        font.family: HxStyle.cmsFontFamily
                        font.pixelSize: 14
                        color: HxStyle.secondaryText
                    }
                    Text {
                        text: qsTr("Website")
                        font.family: HxStyle.cmsFontFamily
                        font.pixelSize: 14
                        font.bold: true
                        color: HxStyle.primaryText
                    }
                    HxLinkTextItem {
                        text: HxKernel.webSiteUrl.toString()
                        linkUrl: HxKernel.webSiteUrl
                    }
                }
            }
        }
    }

    FileDialog {
        id: folderDialog
        title: qsTr("View Folder")
        selectFolder: true
        folder: shortcuts.home
        onAccepted: pathField.text = HxKernel.localPath(folderDialog.fileUrl)
    }

    HxWarningDialog {
        id: warning
        buttonText: ["", qsTr("I Know")]
    }
}
