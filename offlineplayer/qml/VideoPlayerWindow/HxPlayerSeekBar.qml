import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0

// The seek bar: follows the position until pressed, seeks on release.
MouseArea {
    id: root
    property var player
    property real fill: 0
    height: 10
    hoverEnabled: true

    function clamp(x) {
        return Math.max(0, Math.min(width, x))
    }
    function timeAt(x) {
        return width > 0 && player.duration > 0 ? clamp(x) / width * player.duration : 0
    }
    Connections {
        target: root.player
        function onPositionChanged() {
            if (root.pressed)
                return
            var d = root.player.duration
            root.fill = d > 0 ? root.clamp(root.player.position / d * root.width) : 0
        }
    }
    onPressed: tip.visible = false
    onPositionChanged: {
        if (pressed) {
            fill = clamp(mouse.x)
        } else {
            tip.visible = true
            tip.place(mouse.x)
        }
    }
    onExited: tip.visible = false
    onReleased: {
        fill = clamp(mouse.x)
        tip.place(mouse.x)
        player.seek(timeAt(mouse.x))
    }

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 3
        color: "#e6e6e6"
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: root.fill
        height: 3
        color: HxStyle.primaryColor
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 8
        height: 8
        radius: 4
        color: HxStyle.primaryColor
        x: Math.max(0, Math.min(root.width - width, root.fill - width / 2))
    }
    Rectangle {
        id: tip
        visible: false
        y: -height - 5
        width: tipText.implicitWidth + 12
        height: 20
        radius: 3
        color: "#cc000000"
        function place(mx) {
            tipText.text = HxKernel.getLocalTimeString(root.timeAt(mx))
            x = Math.max(0, Math.min(root.width - width, mx - width / 2))
        }
        Text {
            id: tipText
            anchors.centerIn: parent
            color: "#ffffff"
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 12
        }
    }
}
