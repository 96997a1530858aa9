import QtQuick 2.12
import QtMultimedia 5.9
import HxQuick.LiveStream 1.0
import HxQuick.Teacher 1.0

// A received stream. The bandwidth it reports goes to the client's live
// configuration, so this component needs the client's "HxQuick.Teacher".
Item {
    id: root

    property alias active: pull.active
    property alias url: pull.url
    property alias volume: pull.volume
    property alias deviceName: pull.deviceName

    HxPullStream {
        id: pull
        onDownFlowChanged: HxLiveConfigReplica.downFlow = value
    }

    Rectangle {
        anchors.fill: parent
        color: "#303030"
    }

    VideoOutput {
        anchors.fill: parent
        source: pull
    }
}
