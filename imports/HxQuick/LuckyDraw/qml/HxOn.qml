import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.LuckyDraw 1.0

// The running draw: a clock of its age, the button that draws the winners
// among the students and ends the draw, and cancel.
Item {
    id: page
    property int winnerCount: 1
    property int elapsed: 0
    signal signalLotteryButtonClicked()
    signal signalCancelButtonClicked()

    width: 315
    height: 243

    function startTimer() { clock.start() }
    function stopTimer() { clock.stop() }

    function twoDigits(value) {
        return value < 10 ? "0" + value : "" + value
    }

    // `count` winners drawn uniformly without repeats, in the order drawn;
    // every student, in list order, when there are not more of them than
    // that. Ends for any count: none is drawn for zero or less.
    function drawWinners(students, count) {
        var n = students.length
        if (n <= count)
            return students
        var wanted = Math.max(0, Math.floor(count))
        var drawn = []
        while (drawn.length < wanted) {
            var index = Math.min(n - 1, Math.floor(Math.random() * n))
            if (drawn.indexOf(index) < 0)
                drawn.push(index)
        }
        var winners = []
        for (var i = 0; i < drawn.length; ++i)
            winners.push(students[drawn[i]])
        return winners
    }

    function runLottery() {
        handler.endLuckyDraw(drawWinners(HxKernel.studentList, winnerCount))
        loading.start()
    }

    Timer {
        id: clock
        interval: 1000
        repeat: true
        onTriggered: page.elapsed += 1
    }

    HxHttpHandler {
        id: handler
        onFailed: loading.failed()
    }

    HxEndMessageInterface {
        onEndSuccessed: {
            page.signalLotteryButtonClicked()
            loading.stop()
            page.stopTimer()
            page.elapsed = 0
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 48
        spacing: 14
        HxColorIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 33
            height: 38
            source: "qrc:/HxQuick/LuckyDraw/1.0/icons/clock.svg"
            color: HxStyle.primaryColor
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("run a lottery now")
            color: "#484d5c"
            font.pixelSize: 18
            font.bold: true
            font.family: HxStyle.cmsFontFamily
        }
    }

    Row {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 32 }
        spacing: 16
        HxStrokedButton {
            objectName: "cancelButton"
            width: 112
            height: 40
            text: qsTr("cancel")
            font.pixelSize: 14
            onClicked: {
                page.signalCancelButtonClicked()
                page.stopTimer()
                page.elapsed = 0
            }
        }
        HxRaisedButton {
            objectName: "lotteryButton"
            width: 112
            height: 40
            text: qsTr("run a lottery") + "(" + page.twoDigits(Math.floor(page.elapsed / 60) % 60) + ":"
                  + page.twoDigits(page.elapsed % 60) + ")"
            font.pixelSize: 14
            onClicked: page.runLottery()
        }
    }

    HxLoading {
        id: loading
        objectName: "loading"
        buttonHeight: 40
        buttonFontSize: 14
        onSignalButtonClicked: page.runLottery()
    }
}
