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
    height: isReadOnly ? display.contentHeight + 14 : (parent ? parent.height : 0)
    implicitHeight: height

    function setActiveFocus() { textArea.forceActiveFocus() }
    function clear() { textArea.clear() }
    function undo() {
        if (atPosition >= 0 && atPosition < textArea.cursorPosition)
            textArea.remove(atPosition, textArea.cursorPosition)
    }
    function insertFace(path) { hxDocument.slotInsertFace(path); textArea.forceActiveFocus() }
    function insertImage(path) { hxDocument.slotInsertImage(path); textArea.forceActiveFocus() }
    function insertAt(map) { hxDocument.slotInsertAt(map); textArea.forceActiveFocus() }
    function text() { return textArea.text }
    function plainText() { return hxDocument.plainText }
    function htmlText() { return hxDocument.htmlText }
    function isEmpty() { return hxDocument.plainText.trim().length === 0 }
    function characterIsMoreThan(num) { return hxDocument.plainText.length > num }
    function htmlToJson() { return hxDocument.slotHtmlToJson(htmlText()) }
    function getImageList() { return hxDocument.slotGetImageList() }
    function isImageInFirstLine() { return hxDocument.slotIsImageInFirstLine() }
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

    // The text item in use: the display while read-only, else the edit area.
    readonly property Item textArea: !isReadOnly && editLoader.item ? editLoader.item.area : display

    HxTextDocument {
        id: hxDocument
        document: rootItem.textArea.textDocument
        cursorPosition: rootItem.textArea.cursorPosition
        selectionStart: rootItem.textArea.selectionStart
        selectionEnd: rootItem.textArea.selectionEnd
        hasFocus: rootItem.textArea.focus
    }

    // A message shows in a plain text item: a board makes one per row that
    // scrolls in, and a row neither scrolls, edits nor takes the focus. The
    // padding is the edit area's, so both forms lay the text out alike.
    TextEdit {
        id: display
        objectName: rootItem.isReadOnly ? "textArea" : ""
        visible: rootItem.isReadOnly
        width: rootItem.width
        topPadding: 6
        bottomPadding: 6
        leftPadding: 10
        rightPadding: 6
        readOnly: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.RichText
        font.pointSize: 9
        font.family: HxStyle.cmsFontFamily
        color: rootItem.textColor
        text: rootItem.isReadOnly ? rootItem.linkify(rootItem.inputText, hoveredLink) : ""

        onLinkActivated: rootItem.openLink(link)
        onTextChanged: hxDocument.slotLeftToRight()

        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: {
                var path = hxDocument.slotImageClicked(eventPoint.position.x - display.leftPadding,
                                                         eventPoint.position.y - display.topPadding)
                if (path.length > 0)
                    rootItem.signalShowImage(path)
            }
        }
    }

    // The input: made only while the text can be edited.
    Loader {
        id: editLoader
        anchors.fill: parent
        active: !rootItem.isReadOnly
        focus: true
        sourceComponent: Flickable {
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
    }

    function openMenu(x, y) {
        if (editLoader.item)
            editLoader.item.openMenu(x, y)
    }
}
