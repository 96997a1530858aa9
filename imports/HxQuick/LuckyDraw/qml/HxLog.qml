import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.LuckyDraw 1.0

// The room's history: the winners of every round, one block each.
Item {
    id: page
    signal signalReturnButtonClicked()
    signal signalCloseButtonClicked()

    width: 315
    height: 243

    ListView {
        id: rounds
        objectName: "roundList"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top }
        anchors { leftMargin: 24; rightMargin: 24; topMargin: 12; bottomMargin: 10 }
        clip: true
        model: HxKernel.logDataHandlerList.logDataHandlers
        ScrollBar.vertical: ScrollBar {
            width: 8
            anchors.right: parent.right
            anchors.rightMargin: -4
        }
        delegate: Column {
            objectName: "round_" + indexData
            width: rounds.width - 12
            spacing: 6
            Text {
                objectName: "roundTitle"
                text: qsTr("the") + (indexData + 1) + qsTr("winners")
                color: "#484d5c"
                font.pixelSize: 12
                font.bold: true
                font.family: HxStyle.cmsFontFamily
            }
            HxNameGrid {
                objectName: "roundGrid"
                width: parent.width
                model: modelData.logDatas
            }
            Rectangle {
                width: parent.width
                height: 1
                color: "#e5e5e5"
                visible: indexData < rounds.count - 1
            }
        }
    }

    Row {
        id: buttons
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
        spacing: 16
        HxStrokedButton {
            objectName: "returnButton"
            width: 112
            height: 40
            text: qsTr("return")
            font.pixelSize: 14
            onClicked: page.signalReturnButtonClicked()
        }
        HxRaisedButton {
            objectName: "closeButton"
            width: 112
            height: 40
            text: qsTr("close")
            font.pixelSize: 14
            onClicked: page.signalCloseButtonClicked()
        }
    }
}
