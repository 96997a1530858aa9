import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.Whiteboard 1.0

// The drawing tools over the pages: only the layer of the current tool is
// shown, so exactly one of them takes the mouse.
HxWhiteboardEditViewBase {
    id: root
    clip: true
    readonly property int tool: toolView ? toolView.currentTool : -1

    HxWhiteboardSelectEditLayer {
        anchors.fill: parent
        visible: root.tool === HxWhiteboardToolViewBase.SelectTool
    }
    HxWhiteboardPencilEditLayer {
        anchors.fill: parent
        visible: root.tool === HxWhiteboardToolViewBase.PencilTool
    }
    HxWhiteboardHighlighterEditLayer {
        anchors.fill: parent
        visible: root.tool === HxWhiteboardToolViewBase.HighlighterTool
    }
    HxWhiteboardEraserEditLayer {
        anchors.fill: parent
        visible: root.tool === HxWhiteboardToolViewBase.EraserTool
    }
    HxWhiteboardArrowEditLayer {
        anchors.fill: parent
        visible: root.tool === HxWhiteboardToolViewBase.ArrowTool
    }
    HxWhiteboardEllipseEditLayer {
        anchors.fill: parent
        visible: root.tool === HxWhiteboardToolViewBase.EllipseTool
    }
    HxWhiteboardRectangleEditLayer {
        anchors.fill: parent
        visible: root.tool === HxWhiteboardToolViewBase.RectangleTool
    }
    HxWhiteboardLineSegmentEditLayer {
        anchors.fill: parent
        visible: root.tool === HxWhiteboardToolViewBase.LineSegmentTool
    }
    HxWhiteboardTextEditLayer {
        id: textLayer
        objectName: "textLayer"
        anchors.fill: parent
        visible: root.tool === HxWhiteboardToolViewBase.TextTool

        function commitText() {
            if (textEdit.text === "")
                return
            addText(Qt.rect(box.x + 12, box.y + 12, textEdit.contentWidth, textEdit.contentHeight), textEdit.text)
            textEdit.text = ""
        }

        onEditRequested: {
            if (box.visible)
                commitText()
            box.x = mouseX - 12
            box.y = mouseY - 12
            box.visible = true
            textEdit.forceActiveFocus()
        }
        onClearRequested: {
            commitText()
            box.visible = false
            textEdit.focus = false
        }

        Rectangle {
            id: box
            objectName: "textBox"
            visible: false
            color: "transparent"
            border.width: 1
            border.color: textEdit.color
            width: Math.max(textEdit.contentWidth + 24, 100)
            height: Math.max(textEdit.contentHeight + 24, 40)

            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                color: "#ffffff"
                opacity: 0.7
            }
            TextEdit {
                id: textEdit
                objectName: "textEdit"
                anchors.fill: parent
                anchors.margins: 12
                font.family: HxStyle.cmsFontFamilyLight
                font.pixelSize: root.toolView ? root.toolView.textProperties.width : 14
                color: root.toolView ? root.toolView.textProperties.color : HxStyle.primaryText
                renderType: Text.NativeRendering
            }
        }
    }
}
