import QtQuick 2.12
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls.Styles 1.4
import HxQuick.Controls 1.0

// Who answered what in how long. Names and answers are the students' own
// text and are shown as plain text. The wheel scrolls; a thin bar shows
// for half a second after it and can be dragged.
C1.TableView {
    id: root
    property string rightAnswer

    function clock(total) {
        var m = Math.floor(total / 60), s = total % 60
        return (m < 10 ? "0" + m : m) + ":" + (s < 10 ? "0" + s : s)
    }

    frameVisible: true
    horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff
    verticalScrollBarPolicy: Qt.ScrollBarAlwaysOff
    style: TableViewStyle {
        frame: Rectangle { border.color: "#e5e5e5"; color: "transparent" }
    }

    headerDelegate: Rectangle {
        height: 40
        color: "#f7f7f7"
        border.color: "#e5e5e5"
        Text {
            anchors.centerIn: parent
            text: styleData.value
            textFormat: Text.PlainText
            color: "#0d152d"
            font.pixelSize: 16
        }
    }
    rowDelegate: Rectangle {
        height: 40
        color: styleData.selected ? "#ffe6e0" : "#ffffff"
    }
    itemDelegate: Text {
        text: {
            var item = styleData.value
            if (!item)
                return ""
            if (styleData.column === 0)
                return item.userName
            if (styleData.column === 1)
                return item.answer
            return root.clock(item.useTime)
        }
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 16
        color: styleData.value && styleData.value.answer === root.rightAnswer ? "#74c040" : "#0d152d"
    }

    C1.TableViewColumn { role: "modelData"; title: qsTr("user name"); width: root.width / 3 }
    C1.TableViewColumn { role: "modelData"; title: qsTr("answer"); width: root.width / 3 }
    C1.TableViewColumn { role: "modelData"; title: qsTr("use time"); width: root.width / 3 }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: {
            var flick = root.flickableItem
            var step = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 8
            var top = flick.originY - flick.topMargin
            var bottom = Math.max(top, flick.originY + flick.contentHeight - flick.height)
            flick.contentY = Math.max(top, Math.min(bottom, flick.contentY - step))
            bar.opacity = 1
            hide.restart()
        }
    }
    Timer {
        id: hide
        interval: 500
        onTriggered: bar.opacity = 0
    }
    Rectangle {
        id: bar
        objectName: "scrollBar"
        readonly property var flick: root.flickableItem
        readonly property real ratio: flick.contentHeight > 0 ? Math.min(1, flick.height / flick.contentHeight) : 1
        opacity: 0
        visible: opacity > 0 && ratio < 1
        x: root.width - 6 - width
        width: 8
        radius: 4
        color: "#b2b6bf"
        height: Math.max(20, (root.height - 40) * ratio)
        y: 40 + (root.height - 40 - height) * (flick.contentHeight > flick.height
               ? (flick.contentY - flick.originY) / (flick.contentHeight - flick.height) : 0)
        MouseArea {
            anchors.fill: parent
            drag.target: null
            property real lastY
            onPressed: { lastY = mouse.y; hide.stop() }
            onPositionChanged: {
                var flick = bar.flick
                var range = root.height - 40 - bar.height
                if (range <= 0)
                    return
                var dy = mouse.y - lastY
                flick.contentY = Math.max(flick.originY, Math.min(flick.originY + flick.contentHeight - flick.height,
                    flick.contentY + dy / range * (flick.contentHeight - flick.height)))
            }
            onReleased: hide.restart()
        }
    }
}
