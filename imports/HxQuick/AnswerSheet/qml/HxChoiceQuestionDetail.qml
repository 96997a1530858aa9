import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.AnswerSheet 1.0

// Who answered what: a tab per option with answers ("all" first), and the
// table of the answers sorted by use time and filtered by the tab.
Item {
    id: root
    property var rows: null
    property int totalCount: 0
    property string rightAnswer
    property int currentTab: 0
    signal signalReturnToFinish()

    function appendData(optionSelected) {
        tabs.clear()
        if (HxAnswerKernel.answeredCount !== 0)
            tabs.append({ option: qsTr("all"), isRightAnswer: false, count: HxAnswerKernel.answeredCount, all: true })
        for (var i = 0; i < rows.count; ++i) {
            var row = rows.get(i)
            var n = HxAnswerKernel.statistics[row.option]
            if (row.isRightAnswer)
                rightAnswer = row.option
            if (n)
                tabs.append({ option: row.option, isRightAnswer: row.isRightAnswer, count: n, all: false })
        }
        for (var j = 0; j < tabs.count; ++j) {
            if (tabs.get(j).option === optionSelected && !tabs.get(j).all)
                currentTab = j
        }
    }
    readonly property string pattern: {
        if (currentTab < 0 || currentTab >= tabs.count || tabs.get(currentTab).all)
            return ".*"
        return ".*" + tabs.get(currentTab).option + ".*"
    }

    ListModel { id: tabs }

    Column {
        anchors { fill: parent; leftMargin: 24; rightMargin: 24; topMargin: 16; bottomMargin: 16 }
        spacing: 12
        Item {
            width: parent.width
            height: 40
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("answer detail")
                    textFormat: Text.PlainText
                    color: "#0d152d"
                    font.pixelSize: 18
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: HxAnswerKernel.answeredCount + "/" + root.totalCount + qsTr("person answered")
                    textFormat: Text.PlainText
                    color: "#737885"
                    font.pixelSize: 14
                }
            }
            HxCheckButton {
                objectName: "returnButton"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: Math.max(112, implicitWidth)
                height: 36
                isHasShadow: false
                borderColor: "#e5e5e5"
                font.pixelSize: 16
                text: qsTr("return to finish")
                onClicked: root.signalReturnToFinish()
            }
        }
        Grid {
            id: tabBar
            width: parent.width
            columns: 3
            Repeater {
                model: tabs
                delegate: Item {
                    objectName: "tab_" + model.option
                    width: tabBar.width / 3
                    height: 28
                    Text {
                        anchors.fill: parent
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: model.option + qsTr("(") + model.count + qsTr(")")
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        color: model.isRightAnswer ? "#74c040" : index === root.currentTab ? HxStyle.primaryColor : "#0d152d"
                    }
                    Rectangle {
                        visible: index === root.currentTab
                        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
                        width: 46
                        height: 3
                        radius: 1.5
                        color: HxStyle.primaryColor
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.currentTab = index
                    }
                }
            }
        }
        HxTableView {
            id: table
            objectName: "answerTable"
            width: parent.width
            height: parent.height - y
            rightAnswer: root.rightAnswer
            model: HxSortFilterProxyModel {
                id: proxy
                objectName: "answerProxy"
                sourceModel: HxAnswerKernel.answerDataHandler.answerDatas
                sorters: RoleSorter { roleName: "modelData.useTime"; ascendingOrder: true }
                filters: RegExpFilter {
                    roleName: "modelData.answer"
                    pattern: root.pattern
                    caseSensitivity: Qt.CaseInsensitive
                }
            }
        }
    }
}
