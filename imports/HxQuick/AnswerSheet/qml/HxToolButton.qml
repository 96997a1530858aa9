import QtQuick 2.12
import HxQuick.Controls 1.0

// A transparent square button showing a tinted icon; clicks count only
// while it is enabled. No tooltip.
Item {
    id: root
    property url source
    property int iconSize: 38
    signal signalToolButtonClicked()

    width: 54
    height: 54

    HxColorIcon {
        anchors.centerIn: parent
        width: root.iconSize
        height: root.iconSize
        source: root.source
        imageItem.sourceSize: Qt.size(root.iconSize, root.iconSize)
        color: !root.enabled ? "#b2b6bf" : mouse.pressed ? Qt.lighter(HxStyle.primaryColor, 1.4) : HxStyle.primaryColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: {
            if (root.enabled)
                root.signalToolButtonClicked()
        }
    }
}
