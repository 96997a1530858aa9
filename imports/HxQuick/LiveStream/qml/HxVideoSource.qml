import QtQuick 2.12
import HxQuick.LiveStream 1.0
import HxQuick.Effects 1.0

// An item as the picture to push: the item fitted into a white frame of the
// output resolution, grabbed by the capturer through the second effect source.
Item {
    id: root

    property alias sourceItem: capturer.sourceItem
    // Passed on once the mirror is in place: the capturer refuses to start
    // without it.
    property bool active: false
    property alias resolution: capturer.resolution
    property alias memoryName: capturer.memoryName
    // An item of the source whose picture changes on its own (a camera
    // view): grabbed alone and drawn into the picture at its place, so that
    // its new pictures do not render the whole source item again.
    property alias overlayItem: capturer.overlayItem
    // A grabbing effect source of the overlay's picture elsewhere (the same
    // picture rendered in a window of its own), read in place of this one's.
    // It follows the capturer's overlaySourceRect and overlaySize.
    property Item overlayGrab: null
    readonly property alias capturer: capturer
    onOverlayGrabChanged: capturer.overlayMirror = overlayGrab ? overlayGrab : overlay

    function addSink(sink) {
        capturer.addSink(sink)
    }

    function removeSink(sink) {
        capturer.removeSink(sink)
    }

    HxVideoCapturer {
        id: capturer
    }

    Rectangle {
        id: frame
        visible: false
        anchors.centerIn: parent
        width: capturer.resolution.width
        height: capturer.resolution.height
        color: "white"

        ShaderEffectSource {
            id: page
            anchors.centerIn: parent
            width: capturer.contentsWidth
            height: capturer.contentsHeight
            sourceItem: capturer.sourceItem
            // Rendered only while there is something to grab: the source
            // item changes with every frame its window shows. While the
            // overlay is composed, the capturer renders it when the rest of
            // the source item changed.
            live: capturer.active && !capturer.composing
        }
    }

    ShaderEffectSource {
        id: mirror
        width: capturer.resolution.width
        height: capturer.resolution.height
        sourceItem: frame
        live: capturer.active
    }

    ShaderEffectSource {
        id: overlay
        width: capturer.overlaySize.width
        height: capturer.overlaySize.height
        sourceItem: capturer.composing && !root.overlayGrab ? capturer.overlayItem : null
        sourceRect: capturer.overlaySourceRect
        textureSize: capturer.overlaySize
        live: capturer.active && capturer.composing && !root.overlayGrab
    }

    Component.onCompleted: {
        capturer.pageSource = page
        capturer.overlayMirror = root.overlayGrab ? root.overlayGrab : overlay
        capturer.mirrorItem = mirror
        capturer.active = Qt.binding(function () { return root.active })
    }
}
