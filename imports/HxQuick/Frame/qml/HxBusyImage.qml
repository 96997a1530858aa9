import QtQuick 2.12
import HxQuick.Controls 1.0

// The busy indicator of the classroom tools: the module's busy.svg turned
// 30 degrees every 100 ms while visible.
HxColorIcon {
    id: root
    width: 50
    height: 50
    source: Qt.resolvedUrl("../icons/busy.svg")
    color: HxStyle.primaryColor
    imageItem.sourceSize: Qt.size(50, 50)

    Timer {
        interval: 100
        repeat: true
        running: root.visible
        onTriggered: root.rotation = root.rotation >= 360 ? 0 : root.rotation + 30
    }
}
