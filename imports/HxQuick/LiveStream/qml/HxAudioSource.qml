import QtQuick 2.12
import HxQuick.LiveStream 1.0

// A microphone as a source for mixers and push streams.
Item {
    id: root

    property alias deviceName: capturer.deviceName
    property alias active: capturer.active

    function addSink(sink) {
        capturer.addSink(sink)
    }

    function removeSink(sink) {
        capturer.removeSink(sink)
    }

    HxAudioCapturerSdk {
        id: capturer
    }
}
