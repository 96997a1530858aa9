import QtQuick 2.12

// The thin border around a frameless window; it takes no input.
Rectangle {
    anchors.fill: parent
    color: "transparent"
    border.width: 1
    border.color: HxStyle.alternateColor
    z: 1000
}
