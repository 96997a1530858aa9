import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Layouts 1.12
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.TextEditor 1.0

// One announcement; editing it publishes a new one in its place.
Rectangle {
    id: root
    property string chatUserName: "mivon"
    property string chatUserID: "mivon"
    // Ids are 64-bit milliseconds: a real carries them whole, an int would not.
    property real chatMessageID: 0
    property string chatTime: "09:20:59"
    property string chatMessageBody: "mivon"
    property bool isEditting: false
    readonly property alias editor: editor
    readonly property alias errorTip: errorTip
    signal signalOpenImageViewerDialog(string path)
    signal signalOpenImageSelectDialog()
    signal signalDeleteButtonClicked()
    signal signalCancelButtonClicked()
    signal signalEditButtonClicked()

    height: editor.height + header.height + (toolBarLoader.item ? toolBarLoader.height : 0) + (isEditting ? 30 : 10)
    color: "transparent"

    function setActiveFocus() { editor.setActiveFocus() }
    function insertImage(path) { editor.insertImage(path) }
    function drop() {
        editor.inputText = ""
        editor.inputText = chatMessageBody
        isEditting = false
    }
    function edit() {
        isEditting = true
        editor.originText = editor.text()
        editorTextWatch.changed = false
        editor.setActiveFocus()
    }
    function sendMessage() {
        if (editor.isEmpty()) {
            editor.setActiveFocus()
            return
        }
        if (editor.characterIsMoreThan(500)) {
            errorTip.show(qsTr("more than the number of 500 words, please send it in section"))
            editor.preText = editor.htmlText()
            editor.setActiveFocus()
            return
        }
        var face = HxChatKernel.createAnnouncementMessageInterface
        face.slotSendMessage(editor.htmlToJson())
        face.slotUploadMessage(editor.getImageList())
        HxChatKernel.deleteAnnouncementMessageInterface.slotSendMessage(chatMessageID)
        editor.setActiveFocus()
    }

    RowLayout {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        height: 16
        spacing: 10
        Text {
            Layout.maximumWidth: 40
            text: qsTr("announcement")
            font.bold: true
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.primaryColor
            horizontalAlignment: Text.AlignRight
        }
        Text {
            Layout.maximumWidth: 90
            text: root.chatUserName
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: "#949bab"
            elide: Text.ElideRight
        }
        Text {
            Layout.preferredWidth: 50
            text: root.chatTime
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: "#949bab"
        }
        Item { Layout.fillWidth: true }
        HxToolButton {
            objectName: "editButton"
            visible: !root.isEditting
            buttonWidth: 12
            buttonHeight: 12
            imageWidth: 12
            imageHeight: 12
            toolTipText: qsTr("edit")
            buttonImage: "qrc:/HxQuick/ChatRoom/1.0/icons/toolbar/Edit.svg"
            onSignalToolButtonClicked: root.signalEditButtonClicked()
        }
        HxToolButton {
            objectName: "deleteButton"
            buttonWidth: 12
            buttonHeight: 12
            imageWidth: 12
            imageHeight: 12
            toolTipText: qsTr("delete")
            buttonImage: "qrc:/HxQuick/ChatRoom/1.0/icons/toolbar/Clear.svg"
            onSignalToolButtonClicked: root.signalDeleteButtonClicked()
        }
    }
    HxErrorTip {
        id: errorTip
        objectName: "errorTip"
        anchors.bottom: editorFrame.top
        width: parent.width
    }
    Rectangle {
        id: editorFrame
        anchors.top: header.bottom
        anchors.topMargin: root.isEditting ? 10 : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.isEditting ? 16 : 6
        anchors.rightMargin: root.isEditting ? 16 : 6
        height: editor.height
        color: "transparent"
        border.width: root.isEditting ? 1 : 0
        border.color: "#cccccc"
        radius: 4
        HxTextEditor {
            id: editor
            objectName: "announcementEditor"
            property string preText: ""
            property string originText: ""
            width: parent.width
            height: root.isEditting ? 100 : implicitHeight
            inputText: root.chatMessageBody
            isReadOnly: !root.isEditting
            textColor: "#484d5c"
            onSignalShowImage: root.signalOpenImageViewerDialog(path)
            onSignalKeyEnterOrReturnPressed: if (root.isEditting) root.sendMessage()
            onSignalCursorPositionChanged: {
                editorTextWatch.changed = root.isEditting && text() !== originText
                if (errorTip.visible && htmlText() !== preText) {
                    errorTip.visible = false
                    preText = htmlText()
                }
            }
        }
    }
    Loader {
        id: faceLoader
        active: false
        x: 9
        y: toolBarLoader.y - 5 - 162
        sourceComponent: Item { // a Loader holds items only
HxFaceDialog {
            isNoAutoClose: toolBarLoader.item ? toolBarLoader.item.containsMouse : false
            onSignalInsertFace: editor.insertFace(path)
            onVisibleChanged: if (!visible) Qt.callLater(function() { faceLoader.active = false })
        } }
    }
    Loader {
        id: toolBarLoader
        objectName: "toolBarLoader"
        active: root.isEditting
        anchors.top: editorFrame.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        height: 22
        sourceComponent: RowLayout {
            readonly property bool containsMouse: bar.containsMouse
            spacing: 10
            HxToolBar {
                id: bar
                Layout.maximumWidth: 100
                Layout.fillHeight: true
                Layout.preferredWidth: 100
                optionComboBoxVisible: false
                banButtonVisible: false
                clearButtonVisible: false
                faceButtonChecked: faceLoader.active
                onSignalOpenFaceDialog: faceLoader.active = !faceLoader.active
                onSignalOpenImage: root.signalOpenImageSelectDialog()
                onSignalScreenShot: {
                    editor.setActiveFocus()
                    HxChatKernel.screenshotActive = true
                    faceLoader.active = false
                }
            }
            Item { Layout.fillWidth: true }
            HxCheckButton {
                objectName: "cancelButton"
                Layout.preferredWidth: 40
                Layout.fillHeight: true
                text: qsTr("cancel")
                isChecked: false
                borderColor: "#cccccc"
                textColor: "#484d5c"
                isHasShadow: false
                topPadding: 0; leftPadding: 0; rightPadding: 0; bottomPadding: 0
                onClicked: root.signalCancelButtonClicked()
            }
            HxCheckButton {
                objectName: "publishButton"
                Layout.preferredWidth: 40
                Layout.fillHeight: true
                text: qsTr("publish")
                isChecked: true
                enabled: editorTextWatch.changed
                borderColor: "#cccccc"
                textColor: "#484d5c"
                isHasShadow: false
                topPadding: 0; leftPadding: 0; rightPadding: 0; bottomPadding: 0
                onClicked: root.sendMessage()
            }
        }
    }
    // The editor's text is a function, so its changes are tracked here (each
    // edit moves the cursor) for the publish button.
    QtObject {
        id: editorTextWatch
        property bool changed: false
    }
    Connections {
        target: HxChatKernel
        function onScreenshotFinished(path) { if (editor.isHaveFocus) editor.insertImage(path) }
    }
}
