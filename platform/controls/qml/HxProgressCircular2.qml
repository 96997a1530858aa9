import QtQuick 2.12

// A turning ring that says "busy".
Item {
    id: root
    property color color: HxStyle.primaryColor
    property color trackColor: "#cccccc"
    property real lineWidth: Math.max(2, width / 10)
    property bool running: visible
    property int duration: 1000
    implicitWidth: 24
    implicitHeight: 24

    Canvas {
        id: ring
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var r = Math.min(width, height) / 2 - root.lineWidth / 2
            var gradient = ctx.createLinearGradient(0, 0, width, height)
            gradient.addColorStop(0, root.color)
            gradient.addColorStop(1, root.trackColor)
            ctx.lineWidth = root.lineWidth
            ctx.strokeStyle = gradient
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.6)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: root.duration
            loops: Animation.Infinite
            running: root.running
        }
    }
    onColorChanged: ring.requestPaint()
    onTrackColorChanged: ring.requestPaint()
}
