import QtQuick 2.12
import HxQuick.Controls 1.0

// The winners' names in four columns. A hovered name shows its full text in
// a tip above it, kept inside the grid. Names come from the room: shown as
// plain text, never as markup.
Grid {
    id: grid
    property alias model: names.model
    columns: 4

    Repeater {
        id: names
        delegate: Item {
            id: cell
            objectName: "name_" + indexData
            width: grid.width / 4
            height: 22
            property alias text: label.text
            Text {
                id: label
                objectName: "nameText"
                anchors.fill: parent
                anchors.rightMargin: 4
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: modelData ? modelData.userName : ""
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
    }

    function showTip(cell, text, textWidth) {
        tip.contentString = text
        var width = tip.implicitWidth
        var wanted = cell.x + textWidth / 2 - width / 2
        var x = Math.max(0, Math.min(wanted, grid.width - width - 5))
        tip.x = x
        tip.y = cell.y - tip.implicitHeight
        if (x === cell.x)
            tip.arrowX = textWidth / 2 + 10
        else if (x < wanted)
            tip.arrowX = width - textWidth / 2
        else
            tip.arrowX = width / 2
        tip.open()
    }

    HxTransparentTips {
        id: tip
        objectName: "nameTip"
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
