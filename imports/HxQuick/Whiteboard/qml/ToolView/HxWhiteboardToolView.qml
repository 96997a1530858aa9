import QtQuick 2.12
import QtQuick.Layouts 1.12
import HxQuick.Controls 1.0
import HxQuick.Whiteboard 1.0

// The tool bar with its pickers and the page bar, over the whole drawing area.
HxWhiteboardToolViewBase {
    id: root
    clip: true
    property alias layerToolVisible: pageBar.visible
    property bool thumbnailViewVisible: false
    property int extraGap: 0
    property var activeSelector: null
    signal wheel(var wheel)
    signal close()

    function selectorHovered(selector) { activeSelector = selector }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.MiddleButton
        onWheel: root.wheel(wheel)
    }

    Rectangle {
        id: toolBar
        objectName: "toolBar"
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: toolRow.implicitWidth
        height: 32
        radius: 3
        color: "#99000000"

        MouseArea { anchors.fill: parent }

        RowLayout {
            id: toolRow
            anchors.fill: parent
            spacing: 0
            Item { Layout.preferredWidth: 8 }
            HxWhiteboardRadioToolButton {
                objectName: "selectButton"
                source: "../icons/select.svg"
                checked: root.currentTool === HxWhiteboardToolViewBase.SelectTool
                activeSelector: root.activeSelector
                onHovered: root.selectorHovered(selector)
                onClicked: root.currentTool = HxWhiteboardToolViewBase.SelectTool
            }
            HxWhiteboardRadioToolButton {
                objectName: "pencilButton"
                source: "../icons/pencil.svg"
                properties: root.pencilProperties
                checked: root.currentTool === HxWhiteboardToolViewBase.PencilTool
                activeSelector: root.activeSelector
                onHovered: root.selectorHovered(selector)
                onClicked: root.currentTool = HxWhiteboardToolViewBase.PencilTool
            }
            HxWhiteboardRadioToolButton {
                objectName: "textButton"
                source: "../icons/text.svg"
                properties: root.textProperties
                propertiesType: 1
                checked: root.currentTool === HxWhiteboardToolViewBase.TextTool
                activeSelector: root.activeSelector
                onHovered: root.selectorHovered(selector)
                onClicked: root.currentTool = HxWhiteboardToolViewBase.TextTool
            }
            HxWhiteboardRadioToolButton {
                objectName: "lineSegmentButton"
                source: "../icons/linesegment.svg"
                properties: root.lineSegmentProperties
                checked: root.currentTool === HxWhiteboardToolViewBase.LineSegmentTool
                activeSelector: root.activeSelector
                onHovered: root.selectorHovered(selector)
                onClicked: root.currentTool = HxWhiteboardToolViewBase.LineSegmentTool
            }
            HxWhiteboardRadioToolButton {
                objectName: "ellipseButton"
                source: "../icons/ellipse.svg"
                properties: root.ellipseProperties
                checked: root.currentTool === HxWhiteboardToolViewBase.EllipseTool
                activeSelector: root.activeSelector
                onHovered: root.selectorHovered(selector)
                onClicked: root.currentTool = HxWhiteboardToolViewBase.EllipseTool
            }
            HxWhiteboardRadioToolButton {
                objectName: "rectangleButton"
                source: "../icons/rectangle.svg"
                properties: root.rectangleProperties
                checked: root.currentTool === HxWhiteboardToolViewBase.RectangleTool
                activeSelector: root.activeSelector
                onHovered: root.selectorHovered(selector)
                onClicked: root.currentTool = HxWhiteboardToolViewBase.RectangleTool
            }
            HxWhiteboardRadioToolButton {
                objectName: "eraserButton"
                source: "../icons/eraser.svg"
                properties: root.eraserProperties
                propertiesType: 2
                checked: root.currentTool === HxWhiteboardToolViewBase.EraserTool
                activeSelector: root.activeSelector
                onHovered: root.selectorHovered(selector)
                onClicked: root.currentTool = HxWhiteboardToolViewBase.EraserTool
            }
            Item {
                Layout.preferredWidth: 12
                Layout.fillHeight: true
                Rectangle {
                    anchors.centerIn: parent
                    width: 2
                    height: 22
                    color: "#b2b6bf"
                }
            }
            HxWhiteboardClickToolButton {
                objectName: "undoButton"
                source: "../icons/undo.svg"
                enabled: root.itemView ? root.itemView.canUndo : false
                onClicked: if (root.itemView) root.itemView.undo()
            }
            HxWhiteboardClickToolButton {
                objectName: "redoButton"
                source: "../icons/redo.svg"
                enabled: root.itemView ? root.itemView.canRedo : false
                onClicked: if (root.itemView) root.itemView.redo()
            }
            HxWhiteboardClickToolButton {
                objectName: "clearButton"
                source: "../icons/clear.svg"
                enabled: root.itemView ? root.itemView.elementCount > 0 : false
                onClicked: if (root.itemView) root.itemView.deleteAllNodes()
            }
            Item { Layout.preferredWidth: 8 }
        }
    }
    Item {
        anchors.top: toolBar.bottom
        anchors.horizontalCenter: toolBar.horizontalCenter
        width: 16
        height: 16
    }

    component PageCell: Rectangle {
        id: cell
        property string label
        property url icon
        property bool clickable: true
        property int roundSide: 0 // -1 left, 1 right
        signal activated()
        width: cellLabel.contentWidth + 16
        height: 44
        radius: roundSide !== 0 ? 4 : 0
        color: Qt.rgba(HxStyle.accentBgColor.r, HxStyle.accentBgColor.g, HxStyle.accentBgColor.b,
                       clickable && cellMouse.containsMouse ? 0.8 : 0.6)
        Rectangle {
            visible: cell.roundSide !== 0
            width: 4
            height: parent.height
            x: cell.roundSide < 0 ? parent.width - 4 : 0
            color: parent.color
        }
        HxColorIcon {
            visible: cell.icon != ""
            anchors.horizontalCenter: parent.horizontalCenter
            y: 7
            width: 16
            height: 16
            source: cell.icon
            color: HxStyle.textColor
        }
        Text {
            id: cellLabel
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 11
            font.pixelSize: 10
            color: HxStyle.textColor
            text: cell.label
        }
        MouseArea {
            id: cellMouse
            anchors.fill: parent
            hoverEnabled: cell.clickable
            enabled: cell.clickable
            onClicked: cell.activated()
        }
    }

    Row {
        id: pageBar
        objectName: "pageBar"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10 + root.extraGap
        height: 44

        PageCell {
            objectName: "addPageCell"
            roundSide: -1
            label: qsTr("Add Page")
            icon: "res/create.svg"
            onActivated: if (root.itemView) root.itemView.createLayer()
        }
        PageCell {
            objectName: "previousPageCell"
            label: qsTr("Previous page")
            icon: "res/previous.svg"
            onActivated: if (root.itemView) root.itemView.previousLayer()
        }
        PageCell {
            id: pageNumberCell
            objectName: "pageNumberCell"
            clickable: false
            label: qsTr("Page number")
            width: Math.max(pageNumber.contentWidth, contentWidthOfLabel) + 16
            readonly property real contentWidthOfLabel: children.length ? labelMetrics.width : 0
            TextMetrics {
                id: labelMetrics
                font.pixelSize: 10
                text: pageNumberCell.label
            }
            Text {
                id: pageNumber
                objectName: "pageNumber"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 2
                font.pixelSize: 14
                color: HxStyle.textColor
                text: root.itemView ? (root.itemView.currentIndex + 1) + "/" + root.itemView.count : "0/0"
            }
        }
        PageCell {
            objectName: "nextPageCell"
            label: qsTr("Next page")
            icon: "res/next.svg"
            onActivated: if (root.itemView) root.itemView.nextLayer()
        }
        Rectangle {
            width: 1
            height: 44
            color: HxStyle.accentBgColor
            opacity: 0.8
        }
        PageCell {
            objectName: "closeCell"
            roundSide: 1
            label: qsTr("Close")
            icon: "res/viewThumbnail.svg"
            onActivated: root.close()
        }
    }
}
