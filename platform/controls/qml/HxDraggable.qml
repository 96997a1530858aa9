import QtQuick 2.12

// Lets the user move its `target` (its parent) inside the area
// draggableWidth x draggableHeight, and resize it by its edges within
// `resizeMargins`, between the minimum and maximum sizes and, when
// aspectWidth and aspectHeight are set, at that aspect. dragFinished() follows
// every move or resize.
MouseArea {
    id: root
    property Item target: parent
    property real draggableWidth: target && target.parent ? target.parent.width : 0
    property real draggableHeight: target && target.parent ? target.parent.height : 0
    property real minimumWidth: 0
    property real minimumHeight: 0
    property real maximumWidth: 100000
    property real maximumHeight: 100000
    property real aspectWidth: 0
    property real aspectHeight: 0
    property real resizeMargins: 8
    property bool canDrag: true
    readonly property bool dragging: _mode !== ""
    signal dragStarted()
    signal dragFinished()

    property string _mode: ""
    property point _press
    property rect _start

    anchors.fill: parent
    hoverEnabled: true
    cursorShape: cursorFor(containsPress ? _mode : edgesAt(mouseX, mouseY))

    function edgesAt(x, y) {
        if (!canDrag || resizeMargins <= 0 || (minimumWidth >= maximumWidth && minimumHeight >= maximumHeight))
            return canDrag ? "move" : ""
        var e = ""
        if (y < resizeMargins) e += "t"
        else if (y > height - resizeMargins) e += "b"
        if (x < resizeMargins) e += "l"
        else if (x > width - resizeMargins) e += "r"
        return e === "" ? "move" : e
    }
    function cursorFor(mode) {
        if (mode === "t" || mode === "b") return Qt.SizeVerCursor
        if (mode === "l" || mode === "r") return Qt.SizeHorCursor
        if (mode === "tl" || mode === "br") return Qt.SizeFDiagCursor
        if (mode === "tr" || mode === "bl") return Qt.SizeBDiagCursor
        return Qt.ArrowCursor
    }
    function clamp(v, lo, hi) {
        return Math.max(lo, Math.min(hi, v))
    }
    // The size nearest to w x h that keeps the limits, the aspect and the room
    // left in the area (room: the largest width and height the fixed edges allow).
    function fitSize(w, h, roomW, roomH, byHeight) {
        var maxW = Math.min(maximumWidth, roomW), maxH = Math.min(maximumHeight, roomH)
        if (aspectWidth <= 0 || aspectHeight <= 0)
            return Qt.size(clamp(w, minimumWidth, maxW), clamp(h, minimumHeight, maxH))
        var a = aspectWidth / aspectHeight
        var lo = Math.max(minimumWidth, minimumHeight * a)
        var hi = Math.min(maxW, maxH * a)
        var fw = clamp(byHeight ? h * a : w, lo, Math.max(lo, hi))
        return Qt.size(fw, fw / a)
    }
    function moveBy(dx, dy) {
        target.x = clamp(_start.x + dx, 0, Math.max(0, draggableWidth - target.width))
        target.y = clamp(_start.y + dy, 0, Math.max(0, draggableHeight - target.height))
    }
    function resizeBy(dx, dy) {
        var s = _start, m = _mode
        var left = m.indexOf("l") >= 0, top = m.indexOf("t") >= 0
        var horizontal = left || m.indexOf("r") >= 0, vertical = top || m.indexOf("b") >= 0
        var w = s.width + (horizontal ? (left ? -dx : dx) : 0)
        var h = s.height + (vertical ? (top ? -dy : dy) : 0)
        var roomW = left ? s.x + s.width : draggableWidth - s.x
        var roomH = top ? s.y + s.height : draggableHeight - s.y
        var size = fitSize(w, h, roomW, roomH, vertical && !horizontal)
        target.width = size.width
        target.height = size.height
        target.x = left ? s.x + s.width - size.width : s.x
        target.y = top ? s.y + s.height - size.height : s.y
    }

    onPressed: {
        _mode = edgesAt(mouse.x, mouse.y)
        if (_mode === "") {
            mouse.accepted = false
            return
        }
        var p = mapToItem(target.parent, mouse.x, mouse.y)
        _press = Qt.point(p.x, p.y)
        _start = Qt.rect(target.x, target.y, target.width, target.height)
        dragStarted()
    }
    onPositionChanged: {
        if (!pressed || _mode === "")
            return
        var p = mapToItem(target.parent, mouse.x, mouse.y)
        var dx = p.x - _press.x, dy = p.y - _press.y
        if (_mode === "move")
            moveBy(dx, dy)
        else
            resizeBy(dx, dy)
    }
    onReleased: {
        if (_mode === "")
            return
        _mode = ""
        dragFinished()
    }
    onCanceled: _mode = ""
}
