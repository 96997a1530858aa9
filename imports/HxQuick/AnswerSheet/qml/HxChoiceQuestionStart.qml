import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.AnswerSheet 1.0

// The running question: answers come in as counts and bars while the
// finish button shows the remaining (limited) or elapsed time.
Item {
    id: root
    property var rows: null
    property var optionList: []
    property int optionCount: 0
    property int limitMinute: 0
    property int limitSecond: 0
    property bool isLimited: false
    property int questionID: 0
    property bool rightAnswer: false
    // Set by the true/false page: its rows are these two texts.
    property bool judge: false
    property string yesText
    property string noText
    property int seconds: 0
    readonly property int rowCount: rows ? rows.count : 0
    readonly property int realHeight: 32 + 40 + 19 + 38 * rowCount + 16 * (rowCount - 1) + 40 + 48 + 40
    signal signalFinish()
    signal signalButtonClicked()

    function two(n) { return n < 10 ? "0" + n : String(n) }
    function clock(total) { return two(Math.floor(total / 60) % 60) + ":" + two(total % 60) }

    function fillRows() {
        rows.clear()
        if (judge) {
            rows.append({ option: yesText, isRightAnswer: rightAnswer })
            rows.append({ option: noText, isRightAnswer: !rightAnswer })
            return
        }
        var right = ""
        for (var i = 0; i < optionCount; ++i) {
            if (optionList[i] !== undefined && String(optionList[i]) !== "0")
                right += String.fromCharCode(65 + i)
        }
        if (right.length > 1)
            rows.append({ option: right, isRightAnswer: true })
        for (var j = 0; j < optionCount; ++j) {
            var letter = String.fromCharCode(65 + j)
            rows.append({ option: letter, isRightAnswer: right.length === 1 && right === letter })
        }
    }
    function appendData() {
        fillRows()
        seconds = isLimited ? limitMinute * 60 + limitSecond : 0
        tick.start()
    }
    function finish(endType) {
        loading.start()
        handler.endQuestion(questionID, endType)
        signalButtonClicked()
    }

    Timer {
        id: tick
        interval: 1000
        repeat: true
        onTriggered: {
            if (!root.isLimited) {
                root.seconds += 1
                return
            }
            root.seconds -= 1
            if (root.seconds <= 0) {
                root.seconds = 0
                tick.stop()
                root.finish(2)
            }
        }
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; topMargin: 32 }
        spacing: 19
        Row {
            height: 40
            spacing: 16
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("student start answer")
                textFormat: Text.PlainText
                color: "#0d152d"
                font.pixelSize: 18
            }
            Text {
                objectName: "answeredText"
                anchors.verticalCenter: parent.verticalCenter
                text: HxAnswerKernel.answeredCount + "/" + HxAnswerKernel.totalCount + qsTr("person answered")
                textFormat: Text.PlainText
                color: "#737885"
                font.pixelSize: 14
            }
        }
        HxAnswerLines {
            rows: root.rows
        }
    }

    HxRaisedButton {
        objectName: "finishButton"
        anchors { right: parent.right; bottom: parent.bottom; margins: 40 }
        height: 48
        width: implicitWidth
        font.pixelSize: 16
        text: qsTr("finish answer") + qsTr("(") + root.clock(root.seconds) + qsTr(")")
        onClicked: {
            tick.stop()
            root.finish(1)
        }
    }

    HxHttpHandler {
        id: handler
        onFailed: loading.failed()
    }
    HxAddAnswerMessageInterface {
        id: answers
        questionID: root.questionID
    }
    HxEndQuestionMessageInterface {
        onEndQuestionSuccessed: {
            tick.stop()
            loading.stop()
            root.signalFinish()
            answers.stopAdd()
        }
    }
    HxLoading {
        id: loading
        objectName: "loading"
        onSignalButtonClicked: handler.endQuestion(root.questionID, root.isLimited && root.seconds === 0 ? 2 : 1)
    }
}
