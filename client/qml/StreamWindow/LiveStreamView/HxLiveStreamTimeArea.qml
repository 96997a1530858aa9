import QtQuick 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The recording badge while this teacher's live is recorded.
Rectangle {
    id: root
    readonly property bool starting: HxKernel.liveConfig.recordingText === "00:00:00"
    visible: HxKernel.liveConfig.allowRecording && HxLiveConfigReplica.pushing
             && HxLiveConfigReplica.activePusher === HxKernel.activeUser.userId
    width: starting ? 84 : 234
    height: starting ? 24 : 80
    radius: 4
    color: starting ? HxStyle.primaryColor : Qt.rgba(0, 0, 0, 0.5)
    Row {
        visible: root.starting
        anchors.centerIn: parent
        spacing: 6
        AnimatedImage {
            anchors.verticalCenter: parent.verticalCenter
            source: "res/recording.gif"
        }
        Text {
            text: qsTr("recording")
            font.pixelSize: 12
            color: "#ffffff"
        }
    }
    Text {
        visible: !root.starting
        anchors.fill: parent
        anchors.margins: 8
        textFormat: Text.RichText
        text: HxKernel.liveConfig.recordingText
        color: "#ffffff"
        wrapMode: Text.Wrap
    }
}
