import QtQuick 2.15
import QtQuick.Dialogs 1.3
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The cloud-disk view's title, help and upload button.
Item {
    id: root
    height: 82
    // True while the chosen file is handed over: the disk answers an empty
    // or known file at once, to the face that asked.
    property bool choosing: false
    signal uploadRequested()

    Row {
        x: 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            text: qsTr("CloudDisk")
            font.pixelSize: 22
            font.bold: true
            font.letterSpacing: 8
            color: HxStyle.primaryText
        }
        HxColorIcon {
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
    }
    HxRaisedButton {
        objectName: "uploadButton"
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        width: 104
        height: 40
        text: qsTr("Upload File 1")
        enabled: HxKernel.roomStatus !== HxKernel.Disabled
        onClicked: {
            root.uploadRequested()
            dialog.open()
        }
    }
    FileDialog {
        id: dialog
        title: qsTr("Upload File 1")
        folder: shortcuts.home
        nameFilters: [qsTr("all files") + " (*.doc *.docx *.ppt *.pptx *.pdf)", qsTr("doc files") + " (*.doc *.docx)",
            qsTr("ppt files") + " (*.ppt *.pptx)", qsTr("pdf files") + " (*.pdf)"]
        onAccepted: {
            // The URL goes as it is: the back-end makes it a local path.
            root.choosing = true
            HxKernel.cloudDisk.uploadFile1(fileUrl)
            root.choosing = false
            HxTopAlertsCall.warning("ReadyPage", qsTr("uploading,Wait for a moment"), "readyPage-clouddisk")
        }
    }
}
