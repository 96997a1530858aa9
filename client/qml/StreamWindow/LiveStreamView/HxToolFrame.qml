import QtQuick 2.15
import HxQuick.Controls 1.0

// The hover frame of a tool view with its eight handle dots.
Rectangle {
    anchors.fill: parent
    color: "transparent"
    border.width: 1
    border.color: HxStyle.primaryColor
    Repeater {
        model: [[0, 0], [0.5, 0], [1, 0], [0, 0.5], [1, 0.5], [0, 1], [0.5, 1], [1, 1]]
        Rectangle {
            width: 6
            height: 6
            color: HxStyle.primaryColor
            x: modelData[0] * parent.width - 3
            y: modelData[1] * parent.height - 3
        }
    }
}
