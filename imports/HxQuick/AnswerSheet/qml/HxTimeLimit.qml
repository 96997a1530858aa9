import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// The time limit of a question being composed: "no limit time" or "limit
// time" with a row of minutes and seconds (0..59 each). Growing and
// shrinking the window is the page's business: it hears rowShown().
Column {
    id: root
    property int limitMinute: 0
    property int limitSecond: 0
    property bool isLimited: false
    readonly property bool valid: !isLimited || limitMinute > 0 || limitSecond > 0
    signal rowShown(bool shown)

    spacing: 16

    Row {
        spacing: 16
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("set a time limit:")
            textFormat: Text.PlainText
            color: "#0d152d"
            font.pixelSize: 16
            font.family: HxStyle.cmsFontFamily
        }
        HxCheckButton {
            objectName: "noLimitButton"
            width: 88
            height: 36
            text: qsTr("no limit time")
            font.pixelSize: 16
            isHasShadow: false
            isChecked: !root.isLimited
            onClicked: root.setLimited(false)
        }
        HxCheckButton {
            objectName: "limitButton"
            width: 88
            height: 36
            text: qsTr("limit time")
            font.pixelSize: 16
            isHasShadow: false
            isChecked: root.isLimited
            onClicked: root.setLimited(true)
        }
    }

    Row {
        id: timeRow
        objectName: "timeRow"
        visible: root.isLimited
        height: 40
        spacing: 8
        HxToolButton {
            width: 40; height: 40; iconSize: 28
            source: Qt.resolvedUrl("../icons/remove.svg")
            onSignalToolButtonClicked: root.limitMinute = Math.max(0, root.limitMinute - 1)
        }
        HxTimeField { objectName: "minuteField"; value: root.limitMinute; onEdited: root.limitMinute = number }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("minute"); textFormat: Text.PlainText; color: "#737885"; font.pixelSize: 17
        }
        HxToolButton {
            width: 40; height: 40; iconSize: 28
            source: Qt.resolvedUrl("../icons/add.svg")
            onSignalToolButtonClicked: root.limitMinute = Math.min(59, root.limitMinute + 1)
        }
        HxToolButton {
            width: 40; height: 40; iconSize: 28
            source: Qt.resolvedUrl("../icons/remove.svg")
            onSignalToolButtonClicked: root.limitSecond = Math.max(0, root.limitSecond - 5)
        }
        HxTimeField { objectName: "secondField"; value: root.limitSecond; onEdited: root.limitSecond = number }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("second"); textFormat: Text.PlainText; color: "#737885"; font.pixelSize: 17
        }
        HxToolButton {
            width: 40; height: 40; iconSize: 28
            source: Qt.resolvedUrl("../icons/add.svg")
            onSignalToolButtonClicked: root.limitSecond = Math.min(59, root.limitSecond + 5)
        }
    }

    function setLimited(limited) {
        if (isLimited === limited)
            return
        isLimited = limited
        rowShown(limited)
    }
}
