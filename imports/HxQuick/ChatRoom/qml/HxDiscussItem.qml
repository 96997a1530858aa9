import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Layouts 1.12
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.TextEditor 1.0

// One entry of the student board: a message, a tip line or an announcement
// that edits in place.
Rectangle {
    id: root
    property string chatUserName
    property string chatUserID
    property string chatUserType
    property string chatTime
    property string chatHeadImage
    property string chatMessageBody
    // Ids are 64-bit milliseconds: a real carries them whole, an int would not.
    property real chatMessageID: 0
    property int chatIsSpecialMessage: 0
    property bool isEditting: false
    // While editing: whether the text differs from the published one.
    property bool isPublishable: false
    readonly property bool isMouseInName: nameMouse.containsMouse
    readonly property bool isAnnouncement: chatUserType === "announcement"
    readonly property real headerHeight: isAnnouncement ? 26 : 16
    readonly property alias editor: body
    signal signalOpenImageViewerDialog(string path)
    signal signalOpenImageSelectDialog()
    signal signalDeleteButtonClicked()
    signal signalCancelButtonClicked()
    signal signalEditButtonClicked()
    signal signalMouseInName(int x, int y)
    signal signalMouseOutName()

    height: chatIsSpecialMessage === 1 ? 38
                                       : Math.max(38, body.height + root.headerHeight + (isEditting ? 42 : 0)
                                                          + (isAnnouncement ? 10 : 0))
    color: "transparent"

    function setActiveFocus() { body.setActiveFocus() }
    function insertImage(path) { body.insertImage(path) }
    function edit() {
        isEditting = true
        body.originText = body.text()
        root.isPublishable = false
        body.setActiveFocus()
    }
    function drop() {
        body.inputText = ""
        body.inputText = chatMessageBody
        isEditting = false
    }
    function sendMessage() {
        if (body.isEmpty()) {
            console.log("all space or \n or empty")
        } else if (body.characterIsMoreThan(500)) {
            if (extras.item && extras.item.errorTip)
                extras.item.errorTip.show(qsTr("more than the number of 500 words, please send it in section"))
            body.preText = body.htmlText()
        } else {
            HxChatKernel.createAnnouncementMessageInterface.slotSendMessage(body.htmlToJson())
            HxChatKernel.createAnnouncementMessageInterface.slotUploadMessage(body.getImageList())
            HxChatKernel.deleteAnnouncementMessageInterface.slotSendMessage(chatMessageID)
        }
        body.setActiveFocus()
    }

    // The header line (6 px in from the sides, 10 more inside) has no item
    // of its own: its texts stand on the row, and what only some rows show
    // lies in the extras below. A board makes a row for every message that
    // scrolls in, and each item is one object, node and set of bindings more
    // per row.
    Text {
        id: name
        objectName: "nameText"
        // After what leads the name: a staff member's role or the mark.
        readonly property real leadWidth: extras.item ? extras.item.leadWidth : 0
        visible: root.chatIsSpecialMessage !== 1
        x: 6 + (leadWidth > 0 ? leadWidth + 20 : 10)
        y: (root.headerHeight - height) / 2
        width: Math.min(implicitWidth, root.isAnnouncement ? 90 : 130)
        // A nickname is the sender's own text: shown as it stands, never as
        // markup (a tag in it would draw, or fetch a picture from anywhere).
        textFormat: Text.PlainText
        text: root.chatUserName
        font.pixelSize: 12
        font.family: HxStyle.cmsFontFamily
        color: "#949bab"
        elide: Text.ElideRight
        MouseArea {
            id: nameMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: root.chatUserType === "student" ? Qt.PointingHandCursor : Qt.ArrowCursor
            onEntered: root.signalMouseInName(mouseX, name.y)
            onExited: root.signalMouseOutName()
        }
    }
    Text {
        objectName: "timeText"
        visible: root.chatIsSpecialMessage !== 1
        x: name.x + name.width + 10
        y: (root.headerHeight - height) / 2
        width: 50
        textFormat: Text.PlainText
        text: root.chatTime
        font.pixelSize: 12
        color: "#949bab"
    }
    // What only some rows show, made for those rows only: a board makes a
    // row for every message that scrolls in, most of them a student's. The
    // time line of a tip row; a staff member's role; an announcement's mark,
    // buttons and, while it is edited, the editing tools.
    Loader {
        id: extras
        active: root.chatIsSpecialMessage === 1 || root.chatUserType !== "student"
        anchors.fill: parent
        // Beneath the header's texts, which an announcement's header
        // background lies under.
        z: -1
        sourceComponent: Item {
            readonly property real leadWidth: badge.visible ? badge.width : mark.visible ? mark.width : 0
            readonly property Item errorTip: editTools.item ? editTools.item.errorTip : null
            Rectangle {
                objectName: "headerBackground"
                visible: root.chatIsSpecialMessage !== 1 && root.isAnnouncement && !root.isEditting
                x: 6
                y: 0
                width: root.width - 12
                height: root.headerHeight
                color: "#f5f5f5"
            }
            Rectangle {
                objectName: "tipLine"
                visible: root.chatIsSpecialMessage === 1
                x: (parent.width - width) / 2
                y: 2
                height: 24
                width: tipText.implicitWidth + 20
                color: "#edeef2"
                radius: 4
                Text {
                    id: tipText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: root.chatMessageBody
                    font.pixelSize: 12
                    color: "#737885"
                }
            }
            Rectangle {
                id: badge
                objectName: "roleBadge"
                visible: root.chatIsSpecialMessage !== 1 && !root.isAnnouncement
                x: 6 + 10
                y: (root.headerHeight - height) / 2
                width: 40
                height: 16
                color: "#fff2ed"
                radius: 4
                border.width: 1
                border.color: HxStyle.primaryColor
                Text {
                    anchors.centerIn: parent
                    font.pixelSize: 10
                    color: HxStyle.primaryColor
                    text: root.chatUserType === "teacher" ? qsTr("teacher")
                        : root.chatUserType === "assistant" ? qsTr("assistant")
                        : root.chatUserType === "host" ? qsTr("host") : ""
                }
            }
            Text {
                id: mark
                objectName: "announcementMark"
                visible: root.chatIsSpecialMessage !== 1 && root.isAnnouncement
                x: 6 + 10
                y: (root.headerHeight - height) / 2
                text: qsTr("announcement")
                font.pixelSize: 12
                font.bold: true
                color: HxStyle.primaryColor
            }
            Row {
                visible: root.chatIsSpecialMessage !== 1 && root.isAnnouncement
                x: root.width - 6 - 10 - width
                y: (root.headerHeight - height) / 2
                spacing: 10
                HxToolButton {
                    objectName: "editButton"
                    visible: !root.isEditting
                    buttonWidth: 12; buttonHeight: 12; imageWidth: 12; imageHeight: 12
                    buttonImage: "qrc:/HxQuick/ChatRoom/1.0/icons/toolbar/Edit.svg"
                    toolTipText: qsTr("edit")
                    onSignalToolButtonClicked: root.signalEditButtonClicked()
                }
                HxToolButton {
                    objectName: "deleteButton"
                    buttonWidth: 12; buttonHeight: 12; imageWidth: 12; imageHeight: 12
                    buttonImage: "qrc:/HxQuick/ChatRoom/1.0/icons/toolbar/Clear.svg"
                    toolTipText: qsTr("delete")
                    onSignalToolButtonClicked: root.signalDeleteButtonClicked()
                }
            }
        // What only an announcement being edited shows, made while it is.
        Loader {
            id: editTools
            active: root.isEditting
            anchors.fill: parent
            sourceComponent: Item {
                readonly property alias errorTip: errorTip
                HxErrorTip {
                    id: errorTip
                    objectName: "errorTip"
                    // Over the header's texts, not beneath them with the rest.
                    parent: root
                    z: 1
                    x: 16
                    y: body.y - height
                    width: parent.width - 32
                }
                Loader {
                    id: faceLoader
                    active: false
                    x: 9
                    y: toolRow.y - 5 - 162
                    sourceComponent: Item { // a Loader holds items only
                        HxFaceDialog {
                            isNoAutoClose: toolRow.containsMouse
                            onSignalInsertFace: body.insertFace(path)
                            onVisibleChanged: if (!visible) Qt.callLater(function() { faceLoader.active = false })
                        }
                    }
                }
                RowLayout {
                    id: toolRow
                    readonly property bool containsMouse: bar.containsMouse
                    x: 15
                    y: body.y + body.height + 10
                    width: parent.width - 30
                    height: 22
                    spacing: 10
                    HxToolBar {
                        id: bar
                        Layout.preferredWidth: 100
                        Layout.fillHeight: true
                        optionComboBoxVisible: false
                        banButtonVisible: false
                        clearButtonVisible: false
                        faceButtonChecked: faceLoader.active
                        onSignalOpenFaceDialog: faceLoader.active = !faceLoader.active
                        onSignalOpenImage: root.signalOpenImageSelectDialog()
                        onSignalScreenShot: {
                            body.setActiveFocus()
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
                        borderColor: "#cccccc"; textColor: "#484d5c"; isHasShadow: false
                        topPadding: 0; leftPadding: 0; rightPadding: 0; bottomPadding: 0
                        font.pixelSize: 12
                        onClicked: root.signalCancelButtonClicked()
                    }
                    HxCheckButton {
                        objectName: "publishButton"
                        Layout.preferredWidth: 40
                        Layout.fillHeight: true
                        text: qsTr("publish")
                        isChecked: true
                        enabled: root.isPublishable
                        borderColor: "#cccccc"; isHasShadow: false
                        topPadding: 0; leftPadding: 0; rightPadding: 0; bottomPadding: 0
                        font.pixelSize: 12
                        onClicked: root.sendMessage()
                    }
                }
                Connections {
                    target: HxChatKernel
                    function onScreenshotFinished(path) { if (root.isEditting && body.isHaveFocus) body.insertImage(path) }
                }
            }
        }
        }
    }
    // The editor is a rectangle itself: it draws the body's frame, and white
    // behind a plain row would only be one more node on the board's white.
    HxTextEditor {
        id: body
        property string preText: ""
        property string originText: ""
        visible: root.chatIsSpecialMessage !== 1
        x: root.isEditting ? 16 : 6
        y: root.headerHeight + (root.isEditting ? 10 : 0)
        width: root.width - 2 * x
        height: root.chatIsSpecialMessage === 1 ? 0 : root.isEditting ? 100 : implicitHeight
        color: root.isAnnouncement && !root.isEditting ? "#f5f5f5" : "transparent"
        border.width: root.isEditting ? 1 : 0
        border.color: "#cccccc"
        radius: 4
        inputText: root.chatMessageBody
        isReadOnly: !root.isEditting
        textColor: "#484d5c"
        onSignalShowImage: root.signalOpenImageViewerDialog(path)
        onSignalKeyEnterOrReturnPressed: if (root.isEditting) root.sendMessage()
        onSignalCursorPositionChanged: {
            root.isPublishable = root.isEditting && text() !== originText
            var tip = extras.item ? extras.item.errorTip : null
            if (tip && tip.visible && htmlText() !== preText) {
                tip.visible = false
                preText = htmlText()
            }
        }
    }
}
