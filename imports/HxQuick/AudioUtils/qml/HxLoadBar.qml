import QtQuick 2.12

// A load bar of the statistics tab: green, red above `redAbove`.
Rectangle {
    id: root

    property real value: 0
    property real redAbove: 101

    width: 136
    height: 6
    radius: 3
    color: "#f2f2f2"

    Rectangle {
        width: parent.width * Math.max(0, Math.min(100, root.value)) / 100
        height: parent.height
        radius: 3
        color: root.value > root.redAbove ? "#ee533d" : "#8ac963"
    }
}
