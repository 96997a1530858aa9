import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0

// A strength slider with its position as a whole percentage of its range.
Row {
    id: root
    property real from: 0
    property real to: 1
    property real value: 0
    signal moved(real value)
    spacing: 8
    Slider {
        id: slider
        width: 160
        from: root.from
        to: root.to
        value: root.value
        enabled: root.enabled
        onMoved: root.moved(value)
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        text: Math.round(root.to > root.from ? (slider.value - root.from) / (root.to - root.from) * 100 : 0) + "%"
        color: root.enabled ? HxStyle.primaryText : HxStyle.dividerColor
    }
}
