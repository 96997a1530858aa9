import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.AnswerSheet 1.0

// The ended question: the frozen counts, with a "detail" link per option.
Item {
    id: root
    property var rows: null
    property int totalCount: 0
    signal signalDetail(var optionSelected)

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; topMargin: 32 }
        spacing: 19
        Row {
            height: 40
            spacing: 16
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("student finish answer")
                textFormat: Text.PlainText
                color: "#0d152d"
                font.pixelSize: 18
            }
            Text {
                objectName: "answeredText"
                anchors.verticalCenter: parent.verticalCenter
                text: HxAnswerKernel.answeredCount + "/" + root.totalCount + qsTr("person answered")
                textFormat: Text.PlainText
                color: "#737885"
                font.pixelSize: 14
            }
        }
        HxAnswerLines {
            objectName: "finishLines"
            rows: root.rows
            showDetail: true
            onSignalDetail: root.signalDetail(option)
        }
    }
}
