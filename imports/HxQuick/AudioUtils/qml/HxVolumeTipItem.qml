import QtQuick 2.12
import HxQuick.Controls 1.0

// A white bubble around a short tip, its arrow at the corner `tipPos` names
// ("leftTop", "rightTop", "leftBottom", "rightBottom").
Item {
    id: root

    property string showText
    property string tipPos: "leftTop"
    property int tipmargin: 10
    readonly property bool onLeft: tipPos.indexOf("left") === 0
    readonly property bool onTop: tipPos.indexOf("Top") > 0

    width: bubble.width
    height: bubble.height + 5

    HxShadowBox {
        id: bubble
        y: root.onTop ? 5 : 0
        width: tipText.implicitWidth + 20
        height: tipText.implicitHeight + 12
        elevation: 2
        radius: 4
    }

    Rectangle {
        id: arrow
        width: 8
        height: 8
        rotation: 45
        color: "white"
        x: root.onLeft ? root.tipmargin : bubble.width - root.tipmargin - width
        y: root.onTop ? 1 : bubble.height - height + 3
    }

    Rectangle {
        x: bubble.x + 1
        y: bubble.y + 1
        width: bubble.width - 2
        height: bubble.height - 2
        radius: 4
        color: "white"
        Text {
            id: tipText
            anchors.centerIn: parent
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.accentBgColor
            text: root.showText
        }
    }
}
