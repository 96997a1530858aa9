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
        // By its address: an editor that stays read-only makes no component of it.
        source: "HxTextEditorInput.qml"
    }

    function openMenu(x, y) {
        if (editLoader.item)
            editLoader.item.openMenu(x, y)
    }
}
