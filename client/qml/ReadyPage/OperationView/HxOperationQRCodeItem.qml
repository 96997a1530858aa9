import QtQuick 2.15
import QtQuick.Dialogs 1.3
import HxQuick.Controls 1.0

// A QR image: the stored or chosen picture, chosen through a file dialog in
// edit mode. `source` stays a URL; whoever stores it turns it into a path.
Row {
    id: root
    property string source
    property bool editing: false
    property string errorText
    property bool errorShown: false
    spacing: 12

    onEditingChanged: if (!editing) errorShown = false

    Text {
        text: qsTr("QR code:")
        font.pixelSize: 14
        color: HxStyle.secondaryText
    }
    Column {
        spacing: 4
        Rectangle {
            objectName: "qrArea"
            width: 84
            height: 84
            border.width: 1
            border.color: HxStyle.alternateColor
            Image {
                anchors.fill: parent
                anchors.margins: 1
                fillMode: Image.PreserveAspectFit
                source: root.source !== "" ? root.source : "qrc:/ReadyPage/OperationView/res/updateQRCode.png"
            }
            Rectangle {
                anchors.fill: parent
                visible: root.editing && root.source !== "" && area.containsMouse
                color: "#99000000"
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    HxColorIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 20
                        height: 20
                        source: "qrc:/ReadyPage/OperationView/res/addQRCode.svg"
                        color: "#ffffff"
                    }
                    Text { text: qsTr("Re-Upload"); color: "#ffffff"; font.pixelSize: 12 }
                }
            }
            MouseArea {
                id: area
                anchors.fill: parent
                enabled: root.editing
                hoverEnabled: true
                onClicked: dialog.open()
            }
        }
        Text {
            visible: root.errorShown
            text: root.errorText
            font.pixelSize: 12
            color: HxStyle.dangerColor
        }
    }
    Text {
        text: qsTr("Image format: JPG, PNG\nImage size: ≤ 100k")
        font.pixelSize: 12
        color: HxStyle.secondaryText
    }
    FileDialog {
        id: dialog
        title: qsTr("select QR code")
        folder: shortcuts.home
        nameFilters: [qsTr("image files") + " (*.jpg *.png)"]
        onAccepted: {
            root.source = fileUrl.toString()
            root.errorShown = false
        }
    }
}
