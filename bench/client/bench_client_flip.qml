import QtQuick 2.12
import QtQuick.Window 2.12

// The anchor's picture: a window of the pushed size at the top left of the
// screen, the no-courseware page's colour until a click turns it white.
Window {
    id: flipWindow
    x: 0
    y: 0
    width: 960
    height: 540
    visible: true
    flags: Qt.FramelessWindowHint
    title: "colour flip"
    color: white ? "#ffffff" : "#31384c"
    property bool white: false

    MouseArea {
        anchors.fill: parent
        onClicked: flipWindow.white = !flipWindow.white
    }
}
