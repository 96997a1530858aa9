import QtQuick 2.12
import QtGraphicalEffects 1.12

// A filled box lifted from the page by a soft shadow; `elevation` 0 has none.
Item {
    id: root
    property color color: "#ffffff"
    property int elevation: 1
    property real radius: 0
    property alias border: box.border
    implicitWidth: 100
    implicitHeight: 40

    DropShadow {
        anchors.fill: box
        source: box
        visible: root.elevation > 0
        horizontalOffset: 0
        verticalOffset: Math.min(root.elevation, 8) / 2
        radius: 2 + root.elevation * 2
        samples: 1 + 2 * Math.ceil(radius)
        color: "#33000000"
        cached: true
    }
    Rectangle {
        id: box
        anchors.fill: parent
        color: root.color
        radius: root.radius
        border.width: 0
    }
}
