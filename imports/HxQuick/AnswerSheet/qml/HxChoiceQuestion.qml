import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// Composing a choice question: two to eight options, any of them marked
// correct, and the time limit.
Item {
    id: root
    property var optionList: [0, 0, 0, 0, 0, 0, 0, 0]
    property int optionCount: 4
    property alias limitMinute: timeLimit.limitMinute
    property alias limitSecond: timeLimit.limitSecond
    property alias isLimited: timeLimit.isLimited
    property int questionID: 0
    property int markedCount: 0
    signal signalAddHeight(int value)
    signal signalRemoveHeight(int value)
    signal signalButtonClicked()

    function letter(index) { return String.fromCharCode(65 + index) }
    function setMarked(index, marked) {
        var list = optionList.slice()
        if ((list[index] !== 0) === marked)
            return
        list[index] = marked ? letter(index) : 0
        optionList = list
        markedCount += marked ? 1 : -1
    }
    function addOption() {
        if (optionCount >= 8)
            return
        optionCount += 1
        if (optionCount === 5)
            signalAddHeight(54)
    }
    function removeOption() {
        if (optionCount <= 2)
            return
        setMarked(optionCount - 1, false)
        optionCount -= 1
        if (optionCount === 4)
            signalRemoveHeight(54)
    }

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
            Item {
                id: options
                width: 6 * 54
                height: Math.ceil(root.optionCount / 4) * 54
                Repeater {
                    model: 8
                    delegate: Item {
                        objectName: "option" + root.letter(index)
                        readonly property bool marked: root.optionList[index] !== 0
                        x: (index % 4) * 54
                        y: Math.floor(index / 4) * 54
                        width: 54
                        height: 54
                        visible: opacity > 0
                        opacity: index < root.optionCount ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 200 } }
                        Rectangle {
                            anchors.centerIn: parent
                            width: 38
                            height: 38
                            radius: 19
                            color: parent.marked ? HxStyle.primaryColor : "#ffffff"
                            border.width: 1
                            border.color: parent.marked ? HxStyle.primaryColor : "#b2b6bf"
                            Text {
                                anchors.centerIn: parent
                                text: root.letter(index)
                                color: parent.parent.marked ? "#ffffff" : "#0d152d"
                                font.pixelSize: 19
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: index < root.optionCount
                            onClicked: root.setMarked(index, !parent.marked)
                        }
                    }
                }
                Row {
                    readonly property int last: root.optionCount - 1
                    x: (last % 4 + 1) * 54
                    y: Math.floor(last / 4) * 54
                    Behavior on x { NumberAnimation { duration: 200 } }
                    Behavior on y { NumberAnimation { duration: 200 } }
                    HxToolButton {
                        objectName: "addButton"
                        source: Qt.resolvedUrl("../icons/add.svg")
                        enabled: root.optionCount < 8
                        onSignalToolButtonClicked: root.addOption()
                    }
                    HxToolButton {
                        objectName: "removeButton"
                        source: Qt.resolvedUrl("../icons/remove.svg")
                        enabled: root.optionCount > 2
                        onSignalToolButtonClicked: root.removeOption()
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
        enabled: root.markedCount > 0 && timeLimit.valid
        onClicked: root.signalButtonClicked()
    }
}
