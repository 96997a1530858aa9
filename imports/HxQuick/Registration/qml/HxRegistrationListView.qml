import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// The students of a sign-in record in four columns, three rows in view. A
// hovered name shows its full text in a tip above it. Names come from the
// room: shown as plain text, never as markup.
GridView {
    id: grid
    width: 248
    height: 66
    cellWidth: 62
    cellHeight: 22
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // Whole rows only: a half row would cut names in two.
    onHeightChanged: {
        var snapped = Math.floor(height / cellHeight) * cellHeight
        if (snapped !== height)
            height = snapped
    }
    ScrollBar.vertical: ScrollBar {}

    delegate: Item {
        id: cell
        objectName: "member_" + indexData
        width: grid.cellWidth
        height: grid.cellHeight
        property alias text: label.text
        Text {
            id: label
            objectName: "memberName"
            width: 50
            anchors.verticalCenter: parent.verticalCenter
            text: modelData ? modelData.nickName : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#484d5c"
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onEntered: grid.showTip(cell, label.text, Math.min(label.implicitWidth, label.width))
            onExited: tip.close()
        }
    }

    function showTip(cell, text, textWidth) {
        tip.contentString = text
        var width = tip.implicitWidth
        var left = cell.x - grid.contentX
        var wanted = left + textWidth / 2 - width / 2
        var x = Math.max(0, Math.min(wanted, grid.width - width - 5))
        tip.x = x
        tip.y = cell.y - grid.contentY - tip.implicitHeight
        if (x === left)
            tip.arrowX = textWidth / 2 + 10
        else if (x < wanted)
            tip.arrowX = width - textWidth / 2
        else
            tip.arrowX = width / 2
        tip.open()
    }

    HxTransparentTips {
        id: tip
        objectName: "memberTip"
        parent: grid
        arrowLength: 7
        bgRadius: 4
        contentWMargins: 6
        contentHMargins: 2
        contentFontSize: 12
        // A long name wraps, so that the tip always fits above the grid.
        contentComponent: Text {
            width: Math.min(implicitWidth, Math.max(20, grid.width - 2 * tip.contentWMargins - 5))
            wrapMode: Text.Wrap
            text: tip.contentString
            textFormat: Text.PlainText
            color: "#ffffff"
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 12
        }
    }
}
