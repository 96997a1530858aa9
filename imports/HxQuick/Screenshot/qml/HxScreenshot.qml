import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Controls 1.0
import HxQuick.Screenshot 1.0

// The screenshot tool: the frozen desktop over the whole screen, where the
// teacher chooses an area (a window or a dragged rectangle), adjusts it,
// annotates it and puts it on the clipboard or into a file. Creating the
// window freezes the desktop; closing it only hides it.
Window {
    id: root

    // The picture went to the clipboard; the window closes right after.
    signal signalFinished()

    // Fixed when the window is created, not when it saves.
    readonly property string defaultFileName: "brisek"
        + new Date().toLocaleString(Qt.locale("de_DE"), "_yyyyMMddHHmmss.png")
    readonly property alias background: background
    readonly property alias capturer: capturerLoader.item
    readonly property alias board: boardLoader.item
    readonly property alias toolBar: toolBarLoader.item
    readonly property alias saveDialog: saveDialog
    // While the save dialog is open, Escape is the dialog's: it closes the
    // dialog alone and the annotation stays.
    property bool saveDialogOpen: false

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    x: 0
    y: 0
    width: Screen.width
    height: Screen.height + 1
    visible: true

    function saveToClipBoard() {
        if (boardLoader.item) {
            commitPendingText()
            boardLoader.item.slotSaveToClipboard()
        } else if (capturerLoader.item) {
            capturerLoader.item.slotSaveToClipboard()
        } else {
            return
        }
        signalFinished()
        close()
    }

    function saveToLocal(filePath) {
        if (boardLoader.item) {
            commitPendingText()
            boardLoader.item.slotSaveToLocal(filePath)
        } else if (capturerLoader.item) {
            capturerLoader.item.slotSaveToLocal(filePath)
        } else {
            return
        }
        close()
    }

    // The typed text goes into the picture once: after that it is part of
    // the board's history, not pending any more.
    function commitPendingText() {
        var b = boardLoader.item
        if (!b || !b.editArea.visible || b.textEdit.text === "")
            return
        b.slotDrawText(Qt.rect(b.editArea.x + 10, b.editArea.y + 10, b.textEdit.contentWidth,
                               b.textEdit.contentHeight), b.textEdit.text)
        b.textEdit.text = ""
    }

    function resetCapture() {
        if (capturerLoader.item)
            capturerLoader.item.capturedWindowSize = Qt.size(0, 0)
        background.capturedWindowSize = Qt.size(0, 0)
        background.isCapturerVisible = false
    }

    function requestEdit(mouseX, mouseY) {
        var b = boardLoader.item
        if (b.width <= 20 || b.height <= 38)
            return
        commitPendingText()
        var x = mouseX - 12
        var y = mouseY - 12
        if (x <= 0)
            x = 1
        if (b.width - x < 20)
            x = b.width - 20
        if (y <= 0)
            y = 1
        if (b.height - y < 38)
            y = b.height - 38
        b.editArea.x = x
        b.editArea.y = y
        b.editArea.visible = true
        b.textEdit.forceActiveFocus()
    }

    function endTextEntry() {
        var b = boardLoader.item
        if (!b)
            return
        commitPendingText()
        b.editArea.visible = false
        b.textEdit.focus = false
        background.forceActiveFocus()
    }

    function setPenType(index) {
        if (!boardLoader.active)
            boardLoader.active = true
        boardLoader.item.penType = index
    }

    function setPenWidth(index) {
        var widths = {}
        widths[HxDrawBoard.EnumSmall] = 1
        widths[HxDrawBoard.EnumMiddle] = 3
        widths[HxDrawBoard.EnumBig] = 5
        if (widths[index] === undefined) {
            console.debug("unknow pen width")
            return
        }
        if (boardLoader.item)
            boardLoader.item.penWidth = widths[index]
    }

    function setPenColor(index) {
        var colours = {}
        colours[HxDrawBoard.EnumRed] = "#ea575c"
        colours[HxDrawBoard.EnumOrange] = "#f1a23a"
        colours[HxDrawBoard.EnumBlue] = "#5482f7"
        colours[HxDrawBoard.EnumGreen] = "#69c147"
        colours[HxDrawBoard.EnumBlack] = "#000000"
        colours[HxDrawBoard.EnumWhite] = "#ffffff"
        if (colours[index] === undefined) {
            console.debug("unknow pen color")
            return
        }
        if (boardLoader.item)
            boardLoader.item.penColor = colours[index]
    }

    function undo() {
        var b = boardLoader.item
        if (!b) {
            resetCapture()
            return
        }
        if (b.slotUndo())
            return
        b.editArea.visible = false
        b.textEdit.text = ""
        boardLoader.active = false
        if (toolBarLoader.item)
            toolBarLoader.item.colorPickerVisible = false
        resetCapture()
    }

    HxBackground {
        id: background
        objectName: "background"
        anchors.fill: parent
        focus: true
        escapeEnabled: !root.saveDialogOpen
        onSaveToClipBoard: root.saveToClipBoard()
        onRightButtonClicked: {
            if (capturerLoader.item && !boardLoader.active)
                root.resetCapture()
            else
                root.close()
        }
    }

    Loader {
        id: amplifierLoader
        active: !background.isCapturerVisible
        sourceComponent: HxAmplifier {
            objectName: "amplifier"
            father: background
            originPainting: background.originPainting
            cursorPoint: background.cursorPoint
            capturingWindowSize: background.capturingWindowSize
            Component.onCompleted: background.slotUpdateSelectedWindow()
        }
    }

    Loader {
        id: capturerLoader
        active: background.capturedWindowSize.width >= 3 || background.capturedWindowSize.height >= 3
        sourceComponent: HxCapturer {
            objectName: "capturer"
            father: background
            originPainting: background.originPainting
            startPoint: background.startPoint
            endPoint: background.endPoint
            onSaveToClipBoard: root.saveToClipBoard()
        }
    }

    Loader {
        id: boardLoader
        active: false
        sourceComponent: HxDrawBoard {
            id: board
            objectName: "board"
            readonly property alias editArea: editArea
            readonly property alias textEdit: textEdit
            father: background
            originPainting: background.originPainting
            capturedWindowPosition: capturerLoader.item ? capturerLoader.item.capturedWindowPosition : Qt.point(0, 0)
            capturedWindowSize: capturerLoader.item ? capturerLoader.item.capturedWindowSize : Qt.size(0, 0)
            onSaveToClipBoard: root.saveToClipBoard()
            onEditRequested: root.requestEdit(mouseX, mouseY)
            onPenTypeChanged: root.endTextEntry()

            Rectangle {
                id: editArea
                objectName: "editArea"
                visible: false
                color: "transparent"
                border.width: 1
                border.color: HxStyle.primaryColor
                width: Math.min(textEdit.contentWidth + 20, board.width - x - 1)
                height: Math.min(textEdit.contentHeight + 20, board.height - y - 1)

                TextEdit {
                    id: textEdit
                    objectName: "textEdit"
                    anchors.fill: parent
                    anchors.margins: 10
                    font.family: HxStyle.cmsFontFamily
                    font.pixelSize: board.penWidth + 11
                    color: board.penColor
                    clip: true
                    selectByMouse: true
                    persistentSelection: true
                    renderType: Text.NativeRendering
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            background.forceActiveFocus()
                    }
                }
            }
        }
    }

    Loader {
        id: sizerLoader
        active: capturerLoader.active
        sourceComponent: HxSizer {
            objectName: "sizer"
            father: background
            capturedWindowPosition: capturerLoader.item ? capturerLoader.item.capturedWindowPosition : Qt.point(0, 0)
            capturedWindowSize: capturerLoader.item ? capturerLoader.item.capturedWindowSize : Qt.size(0, 0)
        }
    }

    Loader {
        id: toolBarLoader
        active: background.isCapturerVisible
        x: {
            var c = capturerLoader.item
            return c && item ? Math.max(0, c.x + c.width - item.width) : 0
        }
        y: {
            var c = capturerLoader.item
            if (!c || !item)
                return 0
            var bottom = c.y + c.height
            return bottom + item.height + 4 > Screen.height ? bottom - item.height - 4 : bottom + 4
        }
        sourceComponent: HxToolBar {
            objectName: "toolBar"
            onSignalPenType: root.setPenType(index)
            onSignalPenWidth: root.setPenWidth(index)
            onSignalPenColor: root.setPenColor(index)
            onSignalUndo: root.undo()
            onSignalSave: {
                saveDialog.open()
                root.saveDialogOpen = saveDialog.valid
            }
            onSignalNo: root.close()
            onSignalYes: root.saveToClipBoard()
        }
    }

    HxFileSaveDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: qsTr("save image")
        folder: standardPaths.pictures
        filename: root.defaultFileName
        nameFilters: ["Image Files(*.jpg *.png)"]
        // The URL as it is: the board and the capturer take its local file.
        onAccepted: {
            root.saveDialogOpen = false
            root.saveToLocal(fileUrl.toString())
        }
        onRejected: root.saveDialogOpen = false
    }

    Component.onCompleted: {
        requestActivate()
        background.forceActiveFocus()
    }
}
