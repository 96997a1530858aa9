import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Layouts 1.12
import QtQuick.Dialogs 1.3
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.TextEditor 1.0

// The students' discussion board: the list or the announcements, the tool
// bar, the input and its "send announcement" box.
Rectangle {
    id: root
    readonly property int unreadMessageCount: view.unreadMessageCount
    readonly property alias view: view
    readonly property alias editor: editor
    readonly property alias errorTip: errorTip
    readonly property alias announcementBox: announcementBox
    width: 450
    height: 600

    function sendMessage() {
        if (editor.isEmpty()) {
            console.log("all space or \n or empty")
        } else if (editor.characterIsMoreThan(500)) {
            errorTip.show(qsTr("more than the number of 500 words, please send it in section"))
            editor.preText = editor.htmlText()
        } else {
            var face = announcementBox.checked ? HxChatKernel.createAnnouncementMessageInterface
                                               : HxChatKernel.studentMessageInterface
            face.slotSendMessage(editor.htmlToJson())
            face.slotUploadMessage(editor.getImageList())
            announcementBox.checked = false
            // Emptied on the user's own send, never by another member's
            // message arriving while the user types.
            editor.clear()
        }
        editor.setActiveFocus()
    }
    function appendTip(text) {
        HxChatKernel.studentDiscussListViewHandler.slotAppendData(true, {
            "userName": "", "userID": "", "messageID": 0, "userType": "", "time": "",
            "isSpecialMessage": 1, "messageBody": text })
    }
    function insertChosenPictures(urls) {
        for (var i = 0; i < urls.length; ++i)
            editor.insertImage(HxChatKernel.localFilePath(urls[i]))
    }
    onVisibleChanged: {
        if (visible) {
            view.isVisible = true
            if (view.unreadMessageCount > 0) {
                view.isPin = false
                view.positionViewAtEnd()
            }
        } else {
            view.isVisible = false
            view.isPin = true
            view.lessThanOnePage()
        }
    }

    HxDiscussView {
        id: view
        objectName: "discussView"
        anchors.fill: undefined
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.bottom: line.top
        width: parent.width
        onSignalAtTheStudent: editor.insertAt({"userName": userName, "userID": userID})
    }
    HxAnnouncementView {
        id: announcements
        objectName: "announcementView"
        anchors.fill: undefined
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.bottom: line.top
        width: parent.width
        visible: false
    }
    Loader {
        active: view.unreadMessageCount > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: line.top
        anchors.bottomMargin: 10
        sourceComponent: HxCheckButton {
            objectName: "unreadButton"
            width: 124
            height: 32
            radius: 16
            isHasShadow: false
            isChecked: true
            text: ""
            onClicked: view.positionViewAtEnd()
            Row {
                anchors.centerIn: parent
                spacing: 8
                HxColorIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10; height: 10
                    source: "qrc:/HxQuick/ChatRoom/1.0/icons/chat/more.svg"
                    color: "white"
                }
                Text {
                    objectName: "unreadText"
                    font.pixelSize: 14
                    color: "white"
                    text: (view.unreadMessageCount > 999 ? "999+" : view.unreadMessageCount) + qsTr("unread message")
                }
            }
        }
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
        HxToolBar {
            id: bar
            objectName: "toolBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 15
            anchors.rightMargin: 15
            height: 33
            faceButtonChecked: faceLoader.active
            banButtonChecked: banDialog.visible
            onSignalOpenFaceDialog: {
                faceLoader.active = !faceLoader.active
                banDialog.close()
            }
            onSignalScreenShot: {
                editor.setActiveFocus()
                HxChatKernel.screenshotActive = true
                faceLoader.active = false
                banDialog.close()
            }
            onSignalOpenImage: {
                editor.setActiveFocus()
                faceLoader.active = false
                banDialog.close()
                fileDialog.open()
            }
            onSignalBan: {
                if (banDialog.visible)
                    banDialog.close()
                else
                    banDialog.open()
                faceLoader.active = false
            }
            onSignalClearMessage: {
                HxChatKernel.studentDiscussListViewHandler.slotClear(true)
                faceLoader.active = false
                banDialog.close()
                view.isPin = false
            }
            onSignalAllMessageClicked: {
                announcements.visible = false
                view.allMessage()
                view.visible = true
            }
            onSignalOnlyTeacherClicked: {
                announcements.visible = false
                view.onlyTeacher()
                view.visible = true
            }
            onSignalOnlyAnnouncementClicked: {
                view.visible = false
                announcements.visible = true
            }
        }
        Rectangle { anchors.top: bar.bottom; width: parent.width; height: 1; color: "#e6e6e6" }
        HxTextEditor {
            id: editor
            objectName: "inputEditor"
            property string preText: ""
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 26
            height: 50
            defaultText: qsTr("press enter to send")
            isAtDialogVisible: atLoader.item ? atLoader.item.dialog.visible : false
            onSignalCursorPositionChanged: {
                var parts = plainText().split("@")
                if (parts.length > 1) {
                    atLoader.active = true
                    atLoader.item.dialog.inputText = parts[parts.length - 1]
                } else {
                    atLoader.active = false
                }
                if (errorTip.visible && htmlText() !== preText) {
                    errorTip.visible = false
                    preText = htmlText()
                }
            }
            onSignalAddAt: atLoader.active = true
            onSignalKeyEnterOrReturnPressed: {
                if (atLoader.item && atLoader.item.dialog.visible)
                    atLoader.item.dialog.keyEnterOrReturnPressed()
                else
                    root.sendMessage()
            }
            onSignalKeyUpPressed: if (atLoader.item) atLoader.item.dialog.keyUpPressed()
            onSignalKeyDownPressed: if (atLoader.item) atLoader.item.dialog.keyDownPressed()
        }
        HxCheckBox {
            id: announcementBox
            objectName: "announcementBox"
            x: 15
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 11
            height: 14
            boardColor: HxStyle.primaryColor
            text: qsTr("send announcement")
            onSignalCheckedChanged: announcementBox.checked = checked
        }
        HxCheckButton {
            objectName: "sendButton"
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            width: 20; height: 20; radius: 10
            isHasShadow: false
            borderWidth: 0
            isChecked: false
            onClicked: root.sendMessage()
            HxColorIcon {
                anchors.centerIn: parent
                width: 12; height: 12
                source: "qrc:/HxQuick/ChatRoom/1.0/icons/chat/send.svg"
                color: HxStyle.primaryColor
            }
        }
    }
    HxBanDialog {
        id: banDialog
        objectName: "banDialog"
        x: root.width - 9 - width
        y: line.y - height + 4
        isNoAutoClose: bar.containsMouse
        onSignalSpeakInterval: root.appendTip(value === 0 ? qsTr("cancel speak interval")
                                                          : qsTr("speak interval set to:") + value + "s")
        onSignalBanAll: root.appendTip(status === 0 ? qsTr("cancel ban all") : qsTr("ban all"))
    }
    Loader {
        id: faceLoader
        active: false
        x: 9
        y: line.y - 162 + 4
        sourceComponent: Item {
            HxFaceDialog {
                isNoAutoClose: bar.containsMouse
                onSignalInsertFace: editor.insertFace(path)
                onVisibleChanged: if (!visible) Qt.callLater(function() { faceLoader.active = false })
            }
        }
    }
    Loader {
        id: atLoader
        objectName: "atLoader"
        active: false
        x: 16
        y: root.height - 74
        sourceComponent: Item {
            property alias dialog: atDialog
            HxAtDialog {
                id: atDialog
                objectName: "atDialog"
                y: -height
                isFromDiscussBoard: true
                onSignalItemClicked: {
                    editor.undo()
                    editor.insertAt({"userName": name, "userID": id})
                }
            }
        }
    }
    FileDialog {
        id: fileDialog
        title: qsTr("Please choose  picture")
        folder: shortcuts.pictures
        selectExisting: true
        selectMultiple: true
        nameFilters: ["Image Files (*.jpg *.png)"]
        onAccepted: root.insertChosenPictures(fileUrls)
    }
    Connections {
        target: HxChatKernel
        function onScreenshotFinished(path) { if (editor.isHaveFocus) editor.insertImage(path) }
    }
}
