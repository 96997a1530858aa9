import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.TextEditor 1.0

// The chat room's rich-text field: an input that takes text, faces, pictures
// and "@" mentions, or, read-only, the display of one message.
Rectangle {
    id: rootItem

    property bool isReadOnly: false
    property bool isAtDialogVisible: false
    property string inputText: ""
    property string defaultText: ""
    property color textColor: "#0d152d"
    readonly property bool isHaveFocus: textArea.activeFocus

    // Where the last "@" was typed (-1: none yet).
    property int atPosition: -1
    property int lastLength: 0

    signal signalShowImage(string path)
    signal signalAddAt()
    signal signalKeyEnterOrReturnPressed()
    signal signalKeyUpPressed()
    signal signalKeyDownPressed()
    signal signalCursorPositionChanged()

    width: parent ? parent.width : 0
    height: isReadOnly ? textArea.contentHeight + 14 : (parent ? parent.height : 0)
    implicitHeight: height

    function setActiveFocus() { textArea.forceActiveFocus() }
    function clear() { textArea.clear() }
    function undo() {
        if (atPosition >= 0 && atPosition < textArea.cursorPosition)
            textArea.remove(atPosition, textArea.cursorPosition)
    }
    function insertFace(path) { textDocument.slotInsertFace(path); textArea.forceActiveFocus() }
    function insertImage(path) { textDocument.slotInsertImage(path); textArea.forceActiveFocus() }
    function insertAt(map) { textDocument.slotInsertAt(map); textArea.forceActiveFocus() }
    function text() { return textArea.text }
    function plainText() { return textDocument.plainText }
    function htmlText() { return textDocument.htmlText }
    function isEmpty() { return textDocument.plainText.trim().length === 0 }
    function characterIsMoreThan(num) { return textDocument.plainText.length > num }
    function htmlToJson() { return textDocument.slotHtmlToJson(htmlText()) }
    function getImageList() { return textDocument.slotGetImageList() }
    function isImageInFirstLine() { return textDocument.slotIsImageInFirstLine() }
    function escape2Html(str) {
        var entities = { "lt": "<", "gt": ">", "nbsp": " ", "amp": "&", "quot": "\"" }
        return str.replace(/&(lt|gt|nbsp|amp|quot);/gi, function (all, name) {
            return entities[name.toLowerCase()]
        })
    }
    // Web addresses of the text as links; only a hovered one is underlined,
    // and only in the display, where rewriting the text loses no typing.
    function linkify(str, hovered) {
        return str.replace(/(https?:\/\/|www\.)([^<\s/$.?#\u0391-\uffe5].[^<\s\u0391-\uffe5]*)/gi, function (address) {
            var href = /^www\./i.test(address) ? "http://" + address : address
            var underline = hovered === href ? "underline" : "none"
            return "<a href=\"" + href.replace(/"/g, "&quot;") + "\" style=\"color:#2c90ff; text-decoration:"
                    + underline + ";\">" + address + "</a>"
        })
    }
    function openLink(link) {
        var url = escape2Html(link)
        if (/^https?:\/\//i.test(url))
            Qt.openUrlExternally(url)
    }

    HxTextDocument {
        id: textDocument
        document: textArea.textDocument
        cursorPosition: textArea.cursorPosition
        selectionStart: textArea.selectionStart
        selectionEnd: textArea.selectionEnd
        hasFocus: textArea.focus
    }

    Flickable {
        id: flickable
        anchors.fill: parent
        interactive: !rootItem.isReadOnly
        flickableDirection: Flickable.VerticalFlick
        clip: true

        TextArea.flickable: TextArea {
            id: textArea
            objectName: "textArea"
            wrapMode: TextEdit.Wrap
            placeholderText: rootItem.defaultText
            textFormat: TextEdit.RichText
            readOnly: rootItem.isReadOnly
            selectByMouse: !rootItem.isReadOnly
            focus: true
            activeFocusOnPress: true
            persistentSelection: true
            background: null
            font.pointSize: 9
            font.family: HxStyle.cmsFontFamily
            color: rootItem.textColor
            text: rootItem.linkify(rootItem.inputText, rootItem.isReadOnly ? hoveredLink : "")

            onLinkActivated: rootItem.openLink(link)
            onCursorPositionChanged: rootItem.signalCursorPositionChanged()
            onTextChanged: {
                textDocument.slotLeftToRight()
                var grown = length > rootItem.lastLength
                rootItem.lastLength = length
                if (grown && cursorPosition > 0 && getText(cursorPosition - 1, cursorPosition) === "@") {
                    rootItem.atPosition = cursorPosition - 1
                    rootItem.signalAddAt()
                }
            }
            onReleased: {
                if (rootItem.isReadOnly && event.button === Qt.LeftButton) {
                    var path = textDocument.slotImageClicked(event.x - leftPadding, event.y - topPadding)
                    if (path.length > 0)
                        rootItem.signalShowImage(path)
                }
            }

            Keys.onPressed: {
                var enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                if (enter && (event.modifiers & Qt.ControlModifier)) {
                    textDocument.slotInsertEnter()
                    event.accepted = true
                } else if (event.matches(StandardKey.Paste)) {
                    textDocument.slotPaste()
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
                enabled: !rootItem.isReadOnly
                cursorShape: undefined
                onReleased: rootItem.openMenu(mouse.x, mouse.y)
            }
        }

        ScrollBar.vertical: ScrollBar {
            width: 8
            anchors.right: parent.right
            anchors.rightMargin: 3
            policy: rootItem.isReadOnly ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded
        }
    }

    function openMenu(x, y) {
        menuLoader.active = true
        var menu = menuLoader.item
        menu.canCopy = textArea.selectedText.length > 0
        menu.canPaste = textDocument.slotCanPaste()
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
            onSignalPasteMenuClicked: { textDocument.slotPaste(); textArea.forceActiveFocus() }
            onClosed: menuLoader.active = false
        }
    }
}
