import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.AnswerSheet 1.0

// The composing page: asks whether an older question is still open, ends
// it first if so, then posts the new one and waits for the server to
// announce it.
Item {
    id: root
    readonly property bool isChoice: kind.currentIndex === 0
    readonly property var currentPage: isChoice ? choicePage : judgePage
    // Set while this page waits for the end of an older question, or for
    // the announcement of its own: messages of other moments are not ours.
    property bool waitingForEnd: false
    property bool waitingForStart: false
    signal signalAddHeight(int value)
    signal signalRemoveHeight(int value)
    signal signalStart()
    signal signalButtonClicked()

    function ask() {
        handler.getQuestion()
        loading.start()
    }
    function post() {
        handler.limitMinute = currentPage.limitMinute
        handler.limitSecond = currentPage.limitSecond
        handler.isLimited = currentPage.isLimited
        if (isChoice) {
            handler.optionList = currentPage.optionList.map(function (v) { return String(v) })
            handler.optionCount = currentPage.optionCount
        } else {
            handler.rightAnswer = currentPage.rightAnswer
        }
        waitingForStart = true
        handler.addQuestion()
    }

    HxComboBox {
        id: kind
        objectName: "kindBox"
        x: 24
        y: 16
        width: 160
        height: 48
        model: [qsTr("choice question"), qsTr("true-false question")]
    }
    Text {
        anchors { left: kind.right; leftMargin: 16; verticalCenter: kind.verticalCenter }
        text: qsTr("please selet the right answer")
        textFormat: Text.PlainText
        color: "#737885"
        font.pixelSize: 14
        font.family: HxStyle.cmsFontFamily
    }

    HxChoiceQuestion {
        id: choicePage
        objectName: "choicePage"
        visible: root.isChoice
        anchors { left: parent.left; right: parent.right; top: kind.bottom; bottom: parent.bottom }
        onSignalAddHeight: root.signalAddHeight(value)
        onSignalRemoveHeight: root.signalRemoveHeight(value)
        onSignalButtonClicked: root.ask()
    }
    HxJudgeQuestion {
        id: judgePage
        objectName: "judgePage"
        visible: !root.isChoice
        anchors { left: parent.left; right: parent.right; top: kind.bottom; bottom: parent.bottom }
        onSignalAddHeight: root.signalAddHeight(value)
        onSignalRemoveHeight: root.signalRemoveHeight(value)
        onSignalButtonClicked: root.ask()
    }

    HxHttpHandler {
        id: handler
        onGetQuestionSuccessed: {
            if (isEnd === 0) {
                console.log("alrady has question======")
                root.waitingForEnd = true
                handler.endQuestion(questionID, 1)
            } else {
                root.post()
            }
        }
        onFailed: loading.failed()
    }
    HxEndQuestionMessageInterface {
        onEndQuestionSuccessed: {
            if (!root.waitingForEnd)
                return
            root.waitingForEnd = false
            root.post()
        }
    }
    HxAddQuestionMessageInterface {
        onAddQuestionSuccessed: {
            if (!root.waitingForStart)
                return
            root.waitingForStart = false
            loading.stop()
            root.currentPage.questionID = questionID
            console.log(root.isChoice ? "choice question======" : "judge question======")
            root.signalStart()
        }
    }

    HxLoading {
        id: loading
        objectName: "loading"
        onSignalButtonClicked: {
            root.waitingForEnd = false
            root.waitingForStart = false
            handler.getQuestion()
        }
    }
}
