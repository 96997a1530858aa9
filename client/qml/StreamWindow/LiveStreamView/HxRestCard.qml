import QtQuick 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The rest notice with its count-down; it takes the clicks under it.
Rectangle {
    id: root
    readonly property bool shown: HxKernel.liveConfig.localResting
    width: 240
    height: shown ? 140 : 10
    opacity: shown ? 1 : 0
    radius: 6
    color: "#ffffff"
    anchors.horizontalCenter: parent.horizontalCenter
    y: 4
    Behavior on height { NumberAnimation { duration: 200 } }
    Behavior on opacity { NumberAnimation { duration: 200 } }
    MouseArea {
        anchors.fill: parent
        enabled: root.shown
    }
    Column {
        anchors.centerIn: parent
        spacing: 8
        visible: root.shown
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: HxKernel.liveConfig.restTime !== "00:00" ? qsTr("Resting") : qsTr("Resting done")
            font.pixelSize: 16
            color: HxStyle.primaryText
        }
        Text {
            objectName: "restTime"
            anchors.horizontalCenter: parent.horizontalCenter
            text: HxKernel.liveConfig.restTime
            font.pixelSize: 40
            font.bold: true
            color: HxStyle.primaryColor
        }
    }
}
