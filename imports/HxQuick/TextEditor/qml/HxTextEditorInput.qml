import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.TextEditor 1.0

// The input form of HxTextEditor, loaded by it while its text can be edited:
// it works on the editor (rootItem) and its document object (hxDocument).
Flickable {
    id: editForm
    readonly property Item area: textArea
    flickableDirection: Flickable.VerticalFlick
    clip: true

    TextArea.flickable: TextArea {
        id: textArea
        objectName: "textArea"
        wrapMode: TextEdit.Wrap
        placeholderText: rootItem.defaultText
        textFormat: TextEdit.RichText
        selectByMouse: true
        focus: true
        activeFocusOnPress: true
        persistentSelection: true
        background: null
        font.pointSize: 9
        font.family: HxStyle.cmsFontFamily
        color: rootItem.textColor
        text: rootItem.linkify(rootItem.inputText, "")

        onLinkActivated: rootItem.openLink(link)
        onCursorPositionChanged: rootItem.signalCursorPositionChanged()
        onTextChanged: {
            hxDocument.slotLeftToRight()
            var grown = length > rootItem.lastLength
            rootItem.lastLength = length
            if (grown && cursorPosition > 0 && getText(cursorPosition - 1, cursorPosition) === "@") {
                rootItem.atPosition = cursorPosition - 1
                rootItem.signalAddAt()
            }
        }

        Keys.onPressed: {
            var enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
            if (enter && (event.modifiers & Qt.ControlModifier)) {
                hxDocument.slotInsertEnter()
                event.accepted = true
            } else if (event.matches(StandardKey.Paste)) {
                hxDocument.slotPaste()
                event.accepted = true
            } else if (rootItem.isAtDialogVisible && event.key === Qt.Key_Up) {
                rootItem.signalKeyUpPressed()
                event.accepted = true
            } else if (rootItem.isAtDialogVisible && event.key === Qt.Key_Down) {
                rootItem.signalKeyDownPressed()
                event.accepted = true
            } else if (enter) {
                rootItem.signalKeyEnterOrReturnPressed()
                event.accepted = true
            }
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            cursorShape: undefined
            onReleased: editForm.openMenu(mouse.x, mouse.y)
        }
    }

    function openMenu(x, y) {
        menuLoader.active = true
        var menu = menuLoader.item
        menu.canCopy = textArea.selectedText.length > 0
        menu.canPaste = hxDocument.slotCanPaste()
        menu.x = x + 5
        menu.y = y - menu.height - 5
        menu.open()
    }

    Loader {
        id: menuLoader
        objectName: "menuLoader"
        active: false
        parent: textArea
        sourceComponent: HxContextMenu {
            onSignalCopyMenuClicked: { textArea.copy(); textArea.forceActiveFocus() }
            onSignalCutMenuClicked: { textArea.cut(); textArea.forceActiveFocus() }
            onSignalPasteMenuClicked: { hxDocument.slotPaste(); textArea.forceActiveFocus() }
            onClosed: menuLoader.active = false
        }
    }

    ScrollBar.vertical: ScrollBar {
        width: 8
        anchors.right: parent.right
        anchors.rightMargin: 3
        policy: ScrollBar.AsNeeded
    }
}
