import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0

// The questions tab: all questions or the unanswered ones, and the room's
// permission to ask.
Page {
    id: root
    property bool isAllQuestionViewVisible: true
    readonly property alias allView: allView
    readonly property alias noAnswerLoader: noAnswerLoader
    width: 450
    height: 600

    function countText(count) { return count > 999 ? "(999+)" : "(" + count + ")" }

    HxCheckButton {
        id: allButton
        objectName: "allAnswerButton"
        x: 11
        y: 16
        height: 20
        width: label.implicitWidth + 10 + 10
        isHasShadow: false
        leftPadding: 10; rightPadding: 10; topPadding: 0; bottomPadding: 0
        font.pixelSize: 12
        isChecked: root.isAllQuestionViewVisible
        text: qsTr("all answer") + root.countText(HxChatKernel.allQuestionListViewHandler.allQuestionCount)
        onClicked: root.isAllQuestionViewVisible = true
    }
    HxCheckButton {
        id: noAnswerButton
        objectName: "noAnswerButton"
        anchors.left: allButton.right
        anchors.leftMargin: 11
        y: 16
        height: 20
        width: label.implicitWidth + 10 + 10
        isHasShadow: false
        leftPadding: 10; rightPadding: 10; topPadding: 0; bottomPadding: 0
        font.pixelSize: 12
        isChecked: !root.isAllQuestionViewVisible
        text: qsTr("no answer") + root.countText(HxChatKernel.noAnswerQuestionListViewHandler.noAnswerQuestionCount)
        onClicked: {
            root.isAllQuestionViewVisible = false
            if (!noAnswerLoader.active) {
                noAnswerLoader.active = true
                noAnswerLoader.item.positionViewAtEnd()
            }
        }
    }
    HxBasicButton2 {
        objectName: "banQuestionButton"
        anchors.right: parent.right
        anchors.rightMargin: 11
        y: 16
        width: 60
        height: 20
        padding: 0; leftPadding: 0; rightPadding: 0; topPadding: 0; bottomPadding: 0
        font.pixelSize: 12
        text: HxChatKernel.allQuestionListViewHandler.isBanQuestion === 0 ? qsTr("unban to question")
                                                                          : qsTr("ban to question")
        onClicked: HxChatKernel.banQuestionMessageInterface.slotSendMessage()
    }
    Rectangle {
        id: line
        y: 51
        width: parent.width
        height: 1
        color: "#e6e6e6"
    }
    HxQuestionView {
        id: allView
        objectName: "allQuestionView"
        anchors.fill: undefined
        anchors.top: line.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        isFromAllQuestionView: true
        visible: root.isAllQuestionViewVisible
    }
    Loader {
        id: noAnswerLoader
        objectName: "noAnswerLoader"
        anchors.top: line.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        active: false
        visible: !root.isAllQuestionViewVisible
        sourceComponent: HxQuestionView {
            objectName: "noAnswerQuestionView"
            isFromAllQuestionView: false
        }
    }
    Connections {
        target: HxChatKernel.allQuestionListViewHandler
        function onSignalDataAdded() { if (!allView.isPin) allView.positionViewAtEnd() }
    }
}
