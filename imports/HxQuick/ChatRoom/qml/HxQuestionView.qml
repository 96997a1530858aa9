import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.ImageViewer 1.0
import HxQuick.TextEditor 1.0

// One question list with the in-place reply editor. A row's state (editor
// open, answers unfolded, height) lives in its question item, so a row
// re-created while scrolling comes back as it was.
Rectangle {
    id: root
    property int isPrivateAnswered: 0
    property bool isFromAllQuestionView: true
    property bool isPin: false
    readonly property alias listView: list
    readonly property alias imageViewer: viewer
    anchors.fill: parent

    function positionViewAtEnd() { list.positionViewAtEnd() }

    ListView {
        id: list
        objectName: "questionList"
        anchors.fill: parent
        clip: true
        currentIndex: -1 // no row is kept alive as the current one
        model: root.isFromAllQuestionView ? HxChatKernel.allQuestionListViewHandler.questionDatas
                                          : HxChatKernel.noAnswerQuestionListViewHandler.questionDatas
        ScrollBar.vertical: ScrollBar { width: 8; anchors.right: parent.right; anchors.rightMargin: 1 }
        onContentYChanged: {
            if (root.isFromAllQuestionView)
                root.isPin = !(contentHeight > height && contentY - originY >= contentHeight - height)
        }
        remove: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 1000; easing.type: Easing.Linear }
        }
        delegate: questionDelegate
    }
    Text {
        objectName: "emptyTip"
        anchors.centerIn: parent
        visible: list.count === 0
        text: qsTr("no question")
        font.pixelSize: 12
        font.family: HxStyle.cmsFontFamily
        color: "#737885"
    }
    HxImageViewer {
        id: viewer
        objectName: "imageViewer"
    }

    Component {
        id: questionDelegate
        Rectangle {
            id: row
            // A removed row fades out after its question object is gone: its
            // flags then read from `gone`, and what it showed stays as it was.
            // Bindings read through shown(), which looks at modelData itself:
            // `question` may not have heard of the deletion yet.
            readonly property var question: modelData ? modelData : gone
            readonly property var gone: ({"inputTextEditVisible": 0, "answerViewVisible": 0,
                                          "toolBarVisible": 0, "cancelButtonVisible": 0, "isAnswered": 0,
                                          "delegateItemHeight": 0, "answerDatas": null})
            readonly property bool editorOpen: shown().inputTextEditVisible !== 0
            readonly property bool unfolded: shown().answerViewVisible !== 0
            readonly property alias replyButton: replyButton
            readonly property alias errorTip: errorTip
            readonly property var replyEditor: editorLoader.item
            objectName: modelData ? "question_" + modelData.messageID : objectName
            x: 11
            width: list.width - 22
            color: "transparent"
            height: !modelData ? height
                               : modelData.delegateItemHeight > 0 ? modelData.delegateItemHeight
                                                                  : Math.max(getHeight(), 32)

            function shown() { return modelData ? modelData : gone }
            function getHeight() {
                if (switchLoader.item)
                    return name.height + 45 + switchLoader.height + body.height
                return name.height + 35 + body.height
            }
            function answersHeight() { return unfolded && answerLoader.item ? answerLoader.item.contentHeight : 0 }
            function storeHeight(extra) { row.shown().delegateItemHeight = getHeight() + answersHeight() + extra }
            function closeEditor() {
                closeTimer.stop()
                row.shown().inputTextEditVisible = 0
                row.shown().cancelButtonVisible = 0
                row.shown().toolBarVisible = 0
                faceLoader.active = false
                errorTip.visible = false
                storeHeight(0)
            }
            function submit() {
                if (!editorOpen) {
                    row.shown().inputTextEditVisible = 1
                    row.shown().cancelButtonVisible = 1
                    row.shown().toolBarVisible = 1
                    root.isPrivateAnswered = 1
                    editorLoader.item.defaultText = qsTr("answer:")
                    editorLoader.item.setActiveFocus()
                    storeHeight(100)
                    return
                }
                var editor = editorLoader.item
                if (editor.isEmpty()) {
                    editor.setActiveFocus()
                    return
                }
                if (editor.characterIsMoreThan(200)) {
                    errorTip.show(qsTr("more than the number of 200 words, please send it in section"))
                    editor.preText = editor.htmlText()
                    editor.setActiveFocus()
                    return
                }
                HxChatKernel.answerMessageInterface.slotSendMessage({
                    "destUserName": row.shown().userName,
                    "destUserID": row.shown().userID,
                    "destMessageID": row.shown().messageID,
                    "isPrivateAnswered": root.isPrivateAnswered,
                    "messageBody": editor.htmlToJson()
                })
                HxChatKernel.answerMessageInterface.slotUploadMessage(editor.getImageList())
                editor.clear()
                closeTimer.restart()
                editor.setActiveFocus()
            }

            Timer {
                id: closeTimer
                objectName: "closeTimer"
                interval: 2000
                onTriggered: {
                    row.shown().inputTextEditVisible = 0
                    row.shown().cancelButtonVisible = 0
                    row.shown().toolBarVisible = 0
                    faceLoader.active = false
                    row.storeHeight(0)
                }
            }
            MouseArea {
                id: hover
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.RightButton
            }
            HxTextEditor {
                id: body
                x: -10
                y: 10
                width: parent.width + 10
                isReadOnly: true
                inputText: modelData ? modelData.messageBody : inputText
                onSignalShowImage: {
                    viewer.initial(path, HxChatKernel.questionAnswerImageList())
                    viewer.show()
                }
            }
            Text {
                id: name
                anchors.top: body.bottom
                anchors.topMargin: 5
                height: 18
                width: Math.min(implicitWidth, row.width - time.width - 67)
                text: modelData ? modelData.userName : text
                font.pixelSize: 10
                font.family: HxStyle.cmsFontFamily
                color: "#737885"
                elide: Text.ElideRight
            }
            Text {
                id: time
                anchors.left: name.right
                anchors.leftMargin: 8
                anchors.top: name.top
                text: modelData ? Qt.formatTime(new Date(String(modelData.time).replace(" ", "T")), "hh:mm") : text
                font.pixelSize: 10
                font.family: HxStyle.cmsFontFamily
                color: "#737885"
            }
            HxErrorTip {
                id: errorTip
                objectName: "errorTip"
                anchors.bottom: editorLoader.top
                width: parent.width
            }
            Loader {
                id: editorLoader
                objectName: "replyEditorLoader"
                active: row.editorOpen
                anchors.top: time.bottom
                anchors.topMargin: 15
                width: parent.width
                height: active ? 56 : 0
                sourceComponent: HxTextEditor {
                    objectName: "replyEditor"
                    property string preText: ""
                    defaultText: qsTr("answer:")
                    onSignalKeyEnterOrReturnPressed: row.submit()
                    onSignalCursorPositionChanged: {
                        if (errorTip.visible && htmlText() !== preText) {
                            errorTip.visible = false
                            preText = htmlText()
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        border.width: 1
                        border.color: HxStyle.primaryColor
                        radius: 4
                    }
                    Connections {
                        target: HxChatKernel
                        function onScreenshotFinished(path) { if (isHaveFocus) insertImage(path) }
                    }
                }
            }
            Loader {
                id: toolBarLoader
                active: row.shown().toolBarVisible !== 0
                anchors.top: editorLoader.bottom
                anchors.topMargin: 10
                width: 100
                height: 18
                sourceComponent: HxToolBar {
                    openImageButtonVisible: false
                    optionComboBoxVisible: false
                    banButtonVisible: false
                    clearButtonVisible: false
                    faceButtonChecked: faceLoader.active
                    onSignalOpenFaceDialog: faceLoader.active = !faceLoader.active
                    onSignalScreenShot: {
                        editorLoader.item.setActiveFocus()
                        HxChatKernel.screenshotActive = true
                        faceLoader.active = false
                    }
                }
            }
            Loader {
                id: faceLoader
                active: false
                x: -2
                y: toolBarLoader.y - 5 - 162
                z: 2
                sourceComponent: Item { // a Loader holds items only
HxFaceDialog {
                    isNoAutoClose: toolBarLoader.item ? toolBarLoader.item.containsMouse : false
                    onSignalInsertFace: if (editorLoader.item) editorLoader.item.insertFace(path)
                    onVisibleChanged: if (!visible) Qt.callLater(function() { faceLoader.active = false })
                } }
            }
            Loader {
                id: cancelLoader
                active: row.shown().cancelButtonVisible !== 0
                anchors.right: replyButton.left
                anchors.rightMargin: 10
                anchors.top: editorLoader.bottom
                anchors.topMargin: 11
                sourceComponent: HxStrokedButton2 {
                    objectName: "cancelButton"
                    width: 48
                    height: 18
                    leftPadding: 11; rightPadding: 11; topPadding: 0; bottomPadding: 0
                    font.pixelSize: 12
                    text: qsTr("cancel")
                    onClicked: row.closeEditor()
                }
            }
            HxCheckButton {
                id: replyButton
                objectName: "replyButton"
                anchors.right: parent.right
                anchors.top: row.editorOpen ? editorLoader.bottom : body.bottom
                anchors.topMargin: row.editorOpen ? 11 : 5
                width: 48
                height: 18
                isHasShadow: false
                leftPadding: 11; rightPadding: 11; topPadding: 0; bottomPadding: 0
                font.pixelSize: 12
                text: row.editorOpen ? qsTr("send") : qsTr("reply")
                opacity: row.editorOpen || containsMouse || hover.containsMouse ? 1 : 0
                onClicked: row.submit()
            }
            Loader {
                id: answerLoader
                active: row.unfolded
                anchors.top: row.editorOpen ? replyButton.bottom : time.bottom
                anchors.topMargin: 15
                width: parent.width
                height: item ? item.contentHeight : 0
                sourceComponent: ListView {
                    objectName: "answerList"
                    interactive: false
                    height: contentHeight
                    model: row.shown().answerDatas
                    onContentHeightChanged: if (row.unfolded) row.storeHeight(row.editorOpen ? 100 : 0)
                    delegate: HxAnswerItem {
                        width: ListView.view.width
                        chatUserName: modelData.userName
                        chatUserID: modelData.userID
                        chatMessageID: modelData.messageID
                        chatDestMessageID: modelData.destMessageID
                        chatTime: modelData.time
                        chatIsPrivateAnswered: modelData.isPrivateAnswered
                        chatMessageBody: modelData.messageBody
                        onSignalOpenImageViewerDialog: {
                            viewer.initial(path, HxChatKernel.questionAnswerImageList())
                            viewer.show()
                        }
                    }
                }
            }
            Loader {
                id: switchLoader
                objectName: "switchLoader"
                active: row.shown().isAnswered !== 0
                width: parent.width
                height: active ? 28 : 0
                anchors.top: row.unfolded ? answerLoader.bottom : row.editorOpen ? replyButton.bottom : time.bottom
                anchors.topMargin: row.unfolded ? 0 : 15
                sourceComponent: Rectangle {
                    objectName: "answerSwitch"
                    color: "#f5f5f5"
                    radius: 4
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Text {
                            objectName: "switchText"
                            text: row.unfolded ? qsTr("shrink  reply") : qsTr("expand reply")
                            font.pixelSize: 12
                            font.family: HxStyle.cmsFontFamily
                            color: "#737885"
                        }
                        HxColorIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 10
                            height: 10
                            imageItem.sourceSize: Qt.size(10, 10)
                            source: row.unfolded ? "qrc:/HxQuick/ChatRoom/1.0/icons/question/Shrink.svg"
                                                 : "qrc:/HxQuick/ChatRoom/1.0/icons/question/Expand.svg"
                            color: HxStyle.primaryText
                            Behavior on color { HxColorAnimation {} }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            row.shown().answerViewVisible = row.unfolded ? 0 : 1
                            row.storeHeight(row.editorOpen ? 100 : 0)
                        }
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: "#e6e6e6"
            }
        }
    }
}
