import QtQuick 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The room's course files. The rows come with the cloud-disk back-end;
// until it lists files the card shows its empty state.
Item {
    id: root
    objectName: "HxCloudDiskView"
    HxEventTrackingScope.category: qsTr("CloudDiskView")
    readonly property var fileInfos: HxKernel.cloudDisk.fileInfos
    readonly property int fileCount: fileInfos ? (fileInfos.count !== undefined ? fileInfos.count : 0) : 0

    HxCloudDiskHeader {
        id: header
        width: parent.width
    }
    Rectangle {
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
                model: [{ t: qsTr("File Name"), w: columns.parent.width - 48 - 164 - 92 - 92 - 72 - 16 },
                    { t: qsTr("Upload Time"), w: 164 }, { t: qsTr("File Size"), w: 92 },
                    { t: qsTr("Uploader"), w: 92 }, { t: qsTr("Status"), w: 72 }]
                Text { width: modelData.w; height: 60; verticalAlignment: Text.AlignVCenter
                    text: modelData.t; font.pixelSize: 14; color: HxStyle.secondaryText }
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
}
