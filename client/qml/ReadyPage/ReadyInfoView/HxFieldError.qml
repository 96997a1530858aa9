import QtQuick 2.15

// A field's red error line; it fades 2000 ms after it was raised.
Text {
    id: root
    font.pixelSize: 12
    color: "#df3c39"
    opacity: 0
    function raise(message) {
        text = message
        fade.stop()
        opacity = 1
        fade.start()
    }
    SequentialAnimation {
        id: fade
        PauseAnimation { duration: 2000 }
        NumberAnimation { target: root; property: "opacity"; to: 0; duration: 225 }
    }
}
