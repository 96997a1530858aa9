import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.LuckyDraw 1.0

// The ended draw: its winners, the way to the history, another draw or close.
Item {
    id: page
    signal signalLotteryAgainButtonClicked()
    signal signalCloseButtonClicked()
    signal signalLogButtonClicked()

    width: 315
    height: 243

    function fetchLog() {
        handler.getLogData()
        loading.start()
    }

    HxHttpHandler {
        id: handler
        onGetLogDataSuccessed: {
            page.signalLogButtonClicked()
            loading.stop()
        }
        onFailed: loading.failed()
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        spacing: 8
        HxColorIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: "qrc:/HxQuick/LuckyDraw/1.0/icons/succeed.svg"
            color: HxStyle.primaryColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("lucky draw finished!")
            color: "#484d5c"
            font.pixelSize: 16
            font.bold: true
            font.family: HxStyle.cmsFontFamily
        }
    }

    Item {
        id: header
        anchors { left: parent.left; right: parent.right; leftMargin: 24; rightMargin: 24 }
        y: 60
        height: 29
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("winners list:")
            color: "#484d5c"
            font.pixelSize: 12
            font.bold: true
            font.family: HxStyle.cmsFontFamily
        }
        HxBasicButton2 {
            objectName: "logButton"
            anchors.right: parent.right
            height: 29
            text: qsTr("log")
            font.pixelSize: 12
            onClicked: page.fetchLog()
        }
    }
    Rectangle {
        id: line
        anchors { left: header.left; right: header.right; top: header.bottom; topMargin: 6 }
        height: 1
        color: "#e5e5e5"
    }
    Flickable {
        anchors { left: header.left; right: header.right; top: line.bottom; topMargin: 6; bottom: buttons.top; bottomMargin: 10 }
        clip: true
        contentHeight: winners.height
        HxNameGrid {
            id: winners
            objectName: "winnerGrid"
            width: parent.width
            model: HxKernel.logDataHandler.logDatas
        }
    }

    Row {
        id: buttons
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
        spacing: 16
        HxStrokedButton {
            objectName: "closeButton"
            width: 112
            height: 40
            text: qsTr("close")
            font.pixelSize: 14
            onClicked: page.signalCloseButtonClicked()
        }
        HxRaisedButton {
            objectName: "againButton"
            width: 112
            height: 40
            text: qsTr("start lucky draw again")
            font.pixelSize: 14
            onClicked: page.signalLotteryAgainButtonClicked()
        }
    }

    HxLoading {
        id: loading
        objectName: "loading"
        buttonHeight: 40
        buttonFontSize: 14
        onSignalButtonClicked: handler.getLogData()
    }
}
