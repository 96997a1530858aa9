import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.LuckyDraw 1.0

// The start page: how many winners, and the start. Each opening first asks
// for the room's draw state; a draw left open is cancelled before anything
// else, and a start or log request the state query interrupted is resumed.
Item {
    id: page
    property int winnerCount: 1
    property int playCount: 0
    property bool isStartButtonClicked: false
    property bool isLogButtonClicked: false
    // Set once the state is known; the field's edits decide the rest.
    property bool startAllowed: false
    property bool countEntered: true
    signal signalLogButtonClicked()
    signal signalStartButtonClicked(int winnerCount)

    width: 315
    height: 243

    Component.onCompleted: {
        handler.getLuckyDraw()
        loading.start()
    }

    function resume() {
        startAllowed = HxKernel.studentList.length > 0
        logButton.visible = playCount > 0
        if (!isStartButtonClicked && !isLogButtonClicked)
            loading.stop()
        if (isStartButtonClicked)
            handler.startLuckyDraw(HxKernel.studentList)
        if (isLogButtonClicked)
            handler.getLogData()
    }

    HxHttpHandler {
        id: handler
        onGetLuckyDrawSuccessed: {
            page.playCount = round
            if (isEnd) {
                handler.cancelLuckyDraw()
                console.log("alrady has luckyDraw======")
            } else {
                page.resume()
            }
        }
        // The overlay stops first: the window unloads this page on the signal.
        onGetLogDataSuccessed: {
            page.isStartButtonClicked = false
            page.isLogButtonClicked = false
            loading.stop()
            page.signalLogButtonClicked()
        }
        onFailed: loading.failed()
    }

    // Only the confirmation of this page's own cancel counts the draws down.
    HxCancelMessageInterface {
        handler: handler
        onCancelSuccessed: {
            page.playCount -= 1
            page.resume()
        }
    }

    HxStartMessageInterface {
        onStartSuccessed: {
            page.isStartButtonClicked = false
            page.isLogButtonClicked = false
            loading.stop()
            page.signalStartButtonClicked(page.winnerCount)
        }
    }

    HxBasicButton2 {
        id: logButton
        objectName: "logButton"
        visible: false
        anchors { right: parent.right; rightMargin: 16; top: parent.top; topMargin: 12 }
        height: 29
        text: qsTr("log(") + page.playCount + qsTr("times)")
        font.pixelSize: 12
        onClicked: {
            handler.getLogData()
            loading.start()
            page.isLogButtonClicked = true
            page.isStartButtonClicked = false
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 68
        spacing: 8
        Row {
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("winners:")
                color: "#484d5c"
                font.pixelSize: 14
                font.family: HxStyle.cmsFontFamily
            }
            TextField {
                id: field
                objectName: "winnerField"
                width: 80
                height: 36
                text: "1"
                enabled: HxKernel.studentList.length > 0
                color: "#b2b6bf"
                font.pixelSize: 12
                font.family: HxStyle.cmsFontFamily
                horizontalAlignment: Text.AlignHCenter
                selectByMouse: true
                validator: RegExpValidator { regExp: /(10|[1-9])/ }
                background: Rectangle {
                    radius: 4
                    border.width: 1
                    border.color: field.activeFocus ? HxStyle.primaryColor : "#e5e5e5"
                }
                onTextEdited: {
                    page.countEntered = text !== ""
                    if (text !== "")
                        page.winnerCount = parseInt(text)
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("person")
                color: "#484d5c"
                font.pixelSize: 14
                font.family: HxStyle.cmsFontFamily
            }
        }
        Text {
            text: qsTr("limit to 10 person")
            color: "#b2b6bf"
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
        }
    }

    HxRaisedButton {
        id: startButton
        objectName: "startButton"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 32 }
        width: 112
        height: 40
        text: qsTr("start lucky draw")
        font.pixelSize: 14
        enabled: page.startAllowed && page.countEntered && field.enabled
        onClicked: {
            handler.startLuckyDraw(HxKernel.studentList)
            loading.start()
            page.isStartButtonClicked = true
            page.isLogButtonClicked = false
        }
    }

    HxLoading {
        id: loading
        objectName: "loading"
        buttonHeight: 40
        buttonFontSize: 14
        onSignalButtonClicked: handler.getLuckyDraw()
    }
}
