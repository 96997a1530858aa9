import QtQuick 2.12
import QtMultimedia 5.9
import HxQuick.LiveStream 1.0

// The teacher's own push with its preview: microphone into the mixer, the
// mixer into the push stream, all three running exactly while the push does.
Item {
    id: root

    property alias audioSink: mixer
    property alias videoSink: push
    property alias deviceName: capturer.deviceName
    property alias active: push.active
    property alias url: push.url
    property alias resolution: push.resolution

    HxPushStream {
        id: push
    }

    HxAudioMixer {
        id: mixer
        active: push.active
        Component.onCompleted: addSink(push)
    }

    HxAudioCapturerSdk {
        id: capturer
        active: push.active
        Component.onCompleted: addSink(mixer)
    }

    Rectangle {
        anchors.fill: parent
        color: "#303030"
    }

    VideoOutput {
        anchors.fill: parent
        source: push
    }
}
