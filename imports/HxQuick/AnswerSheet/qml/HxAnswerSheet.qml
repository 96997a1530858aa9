import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.AnswerSheet 1.0

// The answer sheet window: compose a question, watch it run, see how it
// ended and who answered what. Each opening is a new window, starting on
// the composing page.
HxToolWindow {
    id: root
    property int totalCount: 0
    property bool choice: true
    readonly property var currentResultPage: results.currentItem ? results.currentItem.item : null

    width: 520
    fixedHeight: 354 + HxStyle.titleBarHeight
    titleText: qsTr("answer sheet")
    onTotalCountChanged: HxAnswerKernel.totalCount = totalCount
    Component.onCompleted: HxAnswerKernel.totalCount = totalCount
    onClosing: HxAnswerKernel.clear()

    ListModel { id: rowsModel }

    function startQuestion() {
        var question = composer.item
        var page = question.currentPage
        choice = question.isChoice
        var values = {
            rows: rowsModel,
            limitMinute: page.limitMinute,
            limitSecond: page.limitSecond,
            isLimited: page.isLimited,
            questionID: page.questionID
        }
        if (choice) {
            values.optionList = page.optionList
            values.optionCount = page.optionCount
        } else {
            values.rightAnswer = page.rightAnswer
        }
        running.setSource(choice ? "HxChoiceQuestionStart.qml" : "HxJudgeQuestionStart.qml", values)
        finished.setSource(choice ? "HxChoiceQuestionFinish.qml" : "HxJudgeQuestionFinish.qml", { rows: rowsModel })
        detail.setSource(choice ? "HxChoiceQuestionDetail.qml" : "HxJudgeQuestionDetail.qml", { rows: rowsModel })
        running.item.appendData()
        results.currentIndex = 0
        results.visible = true
        composer.active = false
        closeButtonVisible = false
        if (choice && running.item.realHeight > 378)
            root.fixedHeight = running.item.realHeight + HxStyle.titleBarHeight
    }

    Loader {
        id: composer
        objectName: "composer"
        anchors.fill: parent
        sourceComponent: HxQuestion {
            objectName: "question"
            onSignalAddHeight: root.fixedHeight += value
            onSignalRemoveHeight: root.fixedHeight -= value
            onSignalStart: root.startQuestion()
        }
    }

    SwipeView {
        id: results
        objectName: "results"
        anchors.fill: parent
        interactive: false
        visible: false
        clip: true
        Loader {
            id: running
            objectName: "runningPage"
        }
        Loader {
            id: finished
            objectName: "finishedPage"
        }
        Loader {
            id: detail
            objectName: "detailPage"
        }
    }

    Connections {
        target: running.item
        ignoreUnknownSignals: true
        function onSignalButtonClicked() { root.closeButtonVisible = true }
        function onSignalFinish() {
            finished.item.totalCount = HxAnswerKernel.totalCount
            detail.item.totalCount = HxAnswerKernel.totalCount
            results.currentIndex = 1
        }
    }
    Connections {
        target: finished.item
        ignoreUnknownSignals: true
        function onSignalDetail(optionSelected) {
            detail.item.appendData(optionSelected)
            results.currentIndex = 2
        }
    }
    Connections {
        target: detail.item
        ignoreUnknownSignals: true
        function onSignalReturnToFinish() { results.currentIndex = 1 }
    }
}
