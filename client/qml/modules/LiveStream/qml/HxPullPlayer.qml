import QtQuick 2.15

// Stands in for the pull player until the live-stream module plays pulled
// streams: a dark area with the properties the live view binds.
Rectangle {
    id: root
    objectName: "HxPullPlayer"
    property string url
    property bool active: false
    property real volume: 100
    property string deviceName
    color: "#000000"
}
