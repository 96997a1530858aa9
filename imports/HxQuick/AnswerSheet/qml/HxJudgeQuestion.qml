import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// Composing a true/false question: "yes" or "no" is the right answer.
Item {
    id: root
    property int selected: -1
    readonly property bool rightAnswer: selected === 0
    property alias limitMinute: timeLimit.limitMinute
    property alias limitSecond: timeLimit.limitSecond
    property alias isLimited: timeLimit.isLimited
    property int questionID: 0
    signal signalAddHeight(int value)
    signal signalRemoveHeight(int value)
    signal signalButtonClicked()

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
        spacing: 16

        Row {
            spacing: 16
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("right answer:")
                textFormat: Text.PlainText
                color: "#0d152d"
                font.pixelSize: 16
                font.family: HxStyle.cmsFontFamily
            }
            Repeater {
                model: [qsTr("yes"), qsTr("no")]
                delegate: Rectangle {
                    objectName: index === 0 ? "optionYes" : "optionNo"
                    readonly property bool marked: root.selected === index
                    width: 38
                    height: 38
                    radius: 19
                    color: marked ? HxStyle.primaryColor : "#ffffff"
                    border.width: 1
                    border.color: marked ? HxStyle.primaryColor : "#b2b6bf"
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        textFormat: Text.PlainText
                        color: parent.marked ? "#ffffff" : "#0d152d"
                        font.pixelSize: 16
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.selected = index
                    }
                }
            }
        }

        HxTimeLimit {
            id: timeLimit
            onRowShown: shown ? root.signalAddHeight(70) : root.signalRemoveHeight(70)
        }
    }

    HxRaisedButton {
        objectName: "startButton"
        anchors { right: parent.right; bottom: parent.bottom; margins: 24 }
        width: 112
        height: 48
        font.pixelSize: 16
        text: qsTr("start answer")
        enabled: root.selected >= 0 && timeLimit.valid
        onClicked: root.signalButtonClicked()
    }
}
