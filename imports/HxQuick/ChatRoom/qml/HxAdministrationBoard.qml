import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Layouts 1.12
import QtQuick.Dialogs 1.3
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.TextEditor 1.0

// The teachers' administration board: the staff list, their messages and
// the input.
Rectangle {
    id: root
    readonly property int unreadMessageCount: view.unreadMessageCount
    readonly property alias view: view
    readonly property alias editor: editor
    readonly property alias errorTip: errorTip
    readonly property alias teacherView: teachers
    signal signalSendExchangeMessage(var userInfo)
    width: 450
    height: 600

    readonly property int rowHeight: 44
    readonly property int collapsedHeight: 3 * rowHeight

    function sendMessage() {
        if (editor.isEmpty()) {
            console.log("all space or \n or empty")
        } else if (editor.characterIsMoreThan(500)) {
            errorTip.show(qsTr("more than the number of 500 words, please send it in section"))
            editor.preText = editor.htmlText()
        } else {
            HxChatKernel.teacherMessageInterface.slotSendMessage(editor.htmlToJson())
            HxChatKernel.teacherMessageInterface.slotUploadMessage(editor.getImageList())
            editor.clear() // on the user's own send only
        }
        editor.setActiveFocus()
    }
    function insertChosenPictures(urls) {
        for (var i = 0; i < urls.length; ++i)
            editor.insertImage(HxChatKernel.localFilePath(urls[i]))
    }
    // Hidden, the board counts what comes as unread (the window's badge);
    // shown again, it goes to the end.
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
    // The staff list grows up to what the board leaves it, scrolling beyond.
    function expandTeachers() {
        var room = root.height - (111 + 17) - zoomBar.height
        if (teachers.count * rowHeight > room) {
            teachers.height = room
            teachers.isScrollBarVisible = true
            teachers.isListViewInteractive = true
            view.tipText = ""
        } else {
            teachers.height = teachers.count * rowHeight
        }
    }
    function collapseTeachers() {
        teachers.height = collapsedHeight
        teachers.isScrollBarVisible = false
        teachers.isListViewInteractive = false
        teachers.positionViewAtBeginning()
        view.tipText = qsTr("no speaker")
    }
    onHeightChanged: if (teachers.count > 3 && teachers.height > collapsedHeight) expandTeachers()

    HxTeacherView {
        id: teachers
        objectName: "teacherView"
        x: 16
        width: parent.width - 16
        onCountChanged: if (count >= 3 && height > root.collapsedHeight) root.expandTeachers()
        onSignalAtTheTeacher: editor.insertAt({"userName": userName, "userID": userID})
        onSignalExchangeMicrophone: root.signalSendExchangeMessage({
            "destUserName": userName, "destUserID": userID, "destUserType": userType,
            "exchangeStatus": "unknown" })
    }
    Item {
        id: zoomBar
        objectName: "zoomBar"
        anchors.top: teachers.bottom
        width: parent.width
        visible: teachers.count > 3
        height: visible ? 28 : 0
        HxColorIcon {
            anchors.centerIn: parent
            width: 10; height: 10
            color: HxStyle.primaryText
            source: teachers.height <= root.collapsedHeight ? "qrc:/HxQuick/ChatRoom/1.0/icons/question/Expand.svg"
                                                            : "qrc:/HxQuick/ChatRoom/1.0/icons/question/Shrink.svg"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: teachers.height > root.collapsedHeight ? root.collapseTeachers() : root.expandTeachers()
        }
    }
    Rectangle {
        id: firstLine
        anchors.top: zoomBar.bottom
        width: parent.width
        height: 1
        color: "#e6e6e6"
        visible: teachers.count > 0
    }
    HxAdministrationView {
        id: view
        objectName: "administrationView"
        anchors.fill: undefined
        anchors.top: firstLine.bottom
        anchors.topMargin: 10
        anchors.bottom: line.top
        width: parent.width
    }
    Loader {
        active: view.unreadMessageCount > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: line.top
        anchors.bottomMargin: 10
        sourceComponent: HxCheckButton {
            objectName: "unreadButton"
            width: 124; height: 32; radius: 16
            isHasShadow: false
            isChecked: true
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
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 25
            anchors.rightMargin: 25
            height: 33
            optionComboBoxVisible: false
            banButtonVisible: false
            clearButtonVisible: false
            faceButtonChecked: faceLoader.active
            onSignalOpenFaceDialog: faceLoader.active = !faceLoader.active
            onSignalScreenShot: {
                editor.setActiveFocus()
                HxChatKernel.screenshotActive = true
                faceLoader.active = false
            }
            onSignalOpenImage: {
                editor.setActiveFocus()
                faceLoader.active = false
                fileDialog.open()
            }
        }
        HxTextEditor {
            id: editor
            objectName: "inputEditor"
            property string preText: ""
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            height: 56
            defaultText: qsTr("press headimage can @ a teacher")
            onSignalCursorPositionChanged: {
                if (plainText().indexOf("@") < 0)
                    atLoader.active = false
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
            width: 20; height: 20; radius: 10
            isHasShadow: false
            borderWidth: 0
            onClicked: root.sendMessage()
            HxColorIcon {
                anchors.centerIn: parent
                width: 12; height: 12
                source: "qrc:/HxQuick/ChatRoom/1.0/icons/chat/send.svg"
                color: HxStyle.primaryColor
            }
        }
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
        active: false
        x: 16
        y: root.height - 74
        sourceComponent: Item {
            property alias dialog: atDialog
            HxAtDialog {
                id: atDialog
                objectName: "atDialog"
                y: -height
                isFromDiscussBoard: false
                onSignalItemClicked: {
                    editor.undo()
                    editor.insertAt({"userName": name, "userID": id})
                }
            }
        }
    }
    FileDialog {
        id: fileDialog
        title: qsTr("Please choose picture")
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
