import QtQuick 2.15

// Stands in for the timer panel until its module is built: a panel that
// shows and hides within its drag area and says whether it is on display.
Rectangle {
    id: root
    objectName: "HxTimer"
    property real draggableWidth: parent ? parent.width : 0
    property real draggableHeight: parent ? parent.height : 0
    readonly property bool displayView: false
    property Component valueComponet: null
    readonly property int panelHeihght: 204
    readonly property int startingHeihght: 90
    width: 300
    height: displayView ? panelHeihght : startingHeihght
    color: "#ffffff"
    radius: 4
}
