import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Layouts 1.12
import QtQuick.Dialogs 1.3
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.TextEditor 1.0

// A stand-alone announcement board: the list and an input to publish.
Rectangle {
    id: root
    readonly property alias view: view
    readonly property alias editor: editor
    readonly property alias errorTip: errorTip
    width: 450
    height: 600

    // The pictures go up with the announcement, as every other send does:
    // without them the receivers would show only the failure picture.
    function sendMessage() {
        if (editor.isEmpty()) {
            editor.setActiveFocus()
            return
        }
        if (editor.characterIsMoreThan(500)) {
            errorTip.show(qsTr("more than the number of 500 words, please send it in section"))
            editor.setActiveFocus()
            return
        }
        var face = HxChatKernel.createAnnouncementMessageInterface
        face.slotSendMessage(editor.htmlToJson())
        face.slotUploadMessage(editor.getImageList())
        editor.clear()
        editor.setActiveFocus()
    }
    function insertChosenPicture(url) { editor.insertImage(HxChatKernel.localFilePath(url)) }

    HxAnnouncementView {
        id: view
        anchors.fill: undefined
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.bottom: line.top
        width: parent.width
    }
    HxErrorTip {
        id: errorTip
        objectName: "errorTip"
        anchors.bottom: line.top
        width: parent.width
    }
    Rectangle {
        id: line
        anchors.bottom: inputArea.top
        width: parent.width
        height: 1
        color: "#e6e6e6"
    }
    Item {
        id: inputArea
        anchors.bottom: parent.bottom
        width: parent.width
        height: 111
        Behavior on height { HxValueAnimation {} }
        HxToolBar {
            id: bar
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 25
            anchors.rightMargin: 25
            height: 33
            screenShotButtonVisible: false
            optionComboBoxVisible: false
            banButtonVisible: false
            clearButtonVisible: false
            faceButtonChecked: faceLoader.active
            onSignalOpenFaceDialog: faceLoader.active = !faceLoader.active
            onSignalOpenImage: {
                editor.setActiveFocus()
                faceLoader.active = false
                pictureDialog.open()
            }
        }
        HxTextEditor {
            id: editor
            objectName: "boardEditor"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            height: 56
            defaultText: qsTr("press enter to send announcement")
            onSignalKeyEnterOrReturnPressed: root.sendMessage()
            onSignalCursorPositionChanged: if (errorTip.visible) errorTip.visible = false
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.width: 1
                border.color: HxStyle.primaryColor
                radius: 4
            }
        }
        HxCheckButton {
            objectName: "sendButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 27
            anchors.bottomMargin: 27
            width: 20
            height: 20
            radius: 10
            borderWidth: 0
            isHasShadow: false
            isChecked: false
            onClicked: root.sendMessage()
            HxColorIcon {
                anchors.centerIn: parent
                width: 12
                height: 12
                source: "qrc:/HxQuick/ChatRoom/1.0/icons/chat/send.svg"
                color: HxStyle.primaryColor
            }
        }
    }
    Loader {
        id: faceLoader
        active: false
        x: 9
        y: line.y + 4 - 162
        sourceComponent: Item { // a Loader holds items only
HxFaceDialog {
            isNoAutoClose: bar.containsMouse
            onSignalInsertFace: editor.insertFace(path)
            onVisibleChanged: if (!visible) Qt.callLater(function() { faceLoader.active = false })
        } }
    }
    FileDialog {
        id: pictureDialog
        title: qsTr("Please choose a picture")
        folder: shortcuts.pictures
        selectExisting: true
        selectMultiple: false
        nameFilters: ["Image Files (*.jpg *.png)"]
        onAccepted: root.insertChosenPicture(fileUrl)
    }
}
