import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.AnswerSheet 1.0

// One line per result row: the option, a bar of its share of the answers,
// its count and its percentage; with `showDetail`, a "detail" link on the
// lines that have answers.
Column {
    id: root
    property var rows: null
    property bool showDetail: false
    signal signalDetail(string option)

    function countOf(option) {
        var n = HxAnswerKernel.statistics[option]
        return HxAnswerKernel.answeredCount > 0 && n ? n : 0
    }
    function percentOf(option) {
        var n = countOf(option)
        return n > 0 ? Math.round(n / HxAnswerKernel.answeredCount * 100) : 0
    }

    spacing: 16

    Repeater {
        model: root.rows
        delegate: Row {
            id: line
            objectName: "line_" + model.option
            readonly property color textColor: model.isRightAnswer ? "#74c040" : "#0d152d"
            readonly property int count: root.countOf(model.option)
            height: 38
            spacing: 16
            Rectangle {
                width: model.option.length > 1 ? optionText.implicitWidth + 14 : 38
                height: 38
                radius: 19
                color: model.isRightAnswer ? "#74c040" : "#ffffff"
                border.width: 1
                border.color: model.isRightAnswer ? "#74c040" : "#b2b6bf"
                Text {
                    id: optionText
                    anchors.centerIn: parent
                    text: model.option
                    textFormat: Text.PlainText
                    color: model.isRightAnswer ? "#ffffff" : "#0d152d"
                    font.pixelSize: 16
                }
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: root.showDetail ? 180 : 240
                height: 8
                radius: 4
                color: "#e8e9ec"
                Rectangle {
                    objectName: "bar"
                    width: parent.width * (HxAnswerKernel.answeredCount > 0 ? line.count / HxAnswerKernel.answeredCount : 0)
                    height: parent.height
                    radius: 4
                    color: model.isRightAnswer ? "#74c040" : "#b2b6bf"
                }
            }
            Text {
                objectName: "count"
                anchors.verticalCenter: parent.verticalCenter
                text: line.count + qsTr("person")
                textFormat: Text.PlainText
                color: line.textColor
                font.pixelSize: 16
            }
            Text {
                objectName: "percent"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("(") + root.percentOf(model.option) + "%" + qsTr(")")
                textFormat: Text.PlainText
                color: line.textColor
                font.pixelSize: 16
            }
            Text {
                objectName: "detailLink"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.showDetail && line.count > 0
                textFormat: Text.RichText
                text: "<a href=\"detail\" style=\"color:" + HxStyle.primaryColor + "; text-decoration:none\">"
                      + qsTr("detail") + "</a>"
                font.pixelSize: 16
                onLinkActivated: root.signalDetail(model.option)
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }
        }
    }
}
