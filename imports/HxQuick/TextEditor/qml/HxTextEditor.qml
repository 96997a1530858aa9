import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.TextEditor 1.0

// Rich-text input and display of the chat: faces, pictures and mentions in
// the text, the message's JSON, and the keys the boards act on.
Item {
    id: root
    property bool isReadOnly: false
    property bool isAtDialogVisible: false
    property string inputText: ""
    property string defaultText: ""
    property string textColor: "#0d152d"
    readonly property bool isHaveFocus: edit.activeFocus
    signal signalShowImage(string path)
    signal signalAddAt()
    signal signalKeyEnterOrReturnPressed()
    signal signalKeyUpPressed()
    signal signalKeyDownPressed()
    signal signalCursorPositionChanged()

    implicitHeight: isReadOnly ? edit.contentHeight + 14 : 56
    height: isReadOnly ? edit.contentHeight + 14 : implicitHeight

    function setActiveFocus() { edit.forceActiveFocus() }
    function clear() { edit.clear() }
    function undo() {
        var plain = edit.getText(0, edit.cursorPosition)
        var at = plain.lastIndexOf("@")
        if (at >= 0)
            edit.remove(at, edit.cursorPosition)
    }
    function insertFace(path) {
        edit.insert(edit.cursorPosition, "<img src=\"" + path + "\" width=\"20\" height=\"20\"/>")
    }
    function insertImage(path) {
        var thumbnail = helper.prepareImage(path)
        if (thumbnail !== "")
            edit.insert(edit.cursorPosition, "<img src=\"file://" + thumbnail + "\"/>")
    }
    function insertAt(map) {
        edit.insert(edit.cursorPosition, "<a href=\"hxat:" + map.userID + "\">@" + map.userName + "</a>&nbsp;")
    }
    function text() { return edit.text }
    function plainText() { return edit.getText(0, edit.length) }
    function htmlText() { return edit.getFormattedText(0, edit.length) }
    function isEmpty() { return plainText().replace(/[\s\u2028\u2029]/g, "") === "" }
    function characterIsMoreThan(n) { return plainText().length > n }
    function htmlToJson() { return helper.htmlToJson() }
    function getImageList() { return helper.getImageList() }

    onInputTextChanged: edit.text = inputText

    HxTextEditorHelper {
        id: helper
        document: edit.textDocument
    }
    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 7
        clip: true
        contentHeight: edit.contentHeight
        interactive: !root.isReadOnly
        boundsBehavior: Flickable.StopAtBounds
        TextEdit {
            id: edit
            objectName: "textEdit"
            width: flick.width
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.Wrap
            readOnly: root.isReadOnly
            selectByMouse: true
            color: root.textColor
            font.pixelSize: 12
            onCursorPositionChanged: root.signalCursorPositionChanged()
            onCursorRectangleChanged: {
                if (cursorRectangle.y < flick.contentY)
                    flick.contentY = cursorRectangle.y
                else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                    flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
            }
            Keys.onPressed: {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    if (event.modifiers & Qt.ControlModifier) {
                        insert(cursorPosition, "<br>")
                    } else {
                        root.signalKeyEnterOrReturnPressed()
                    }
                    event.accepted = true
                } else if (root.isAtDialogVisible && event.key === Qt.Key_Up) {
                    root.signalKeyUpPressed()
                    event.accepted = true
                } else if (root.isAtDialogVisible && event.key === Qt.Key_Down) {
                    root.signalKeyDownPressed()
                    event.accepted = true
                } else if (event.text === "@") {
                    insert(cursorPosition, "@")
                    event.accepted = true
                    root.signalAddAt()
                }
            }
            Text {
                anchors.fill: parent
                visible: !root.isReadOnly && edit.length === 0 && !edit.activeFocus
                text: root.defaultText
                color: "#b2b6bf"
                font: edit.font
            }
            MouseArea {
                anchors.fill: parent
                enabled: root.isReadOnly
                acceptedButtons: Qt.LeftButton
                onClicked: {
                    var path = helper.imageAt(edit.positionAt(mouse.x, mouse.y))
                    if (path !== "")
                        root.signalShowImage(path)
                }
            }
        }
    }
}
