import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Controls 2.5
import QtQuick.Layouts 1.3
import HxQuick.Controls 1.0
import HxQuick.Appraise 1.0

// The appraise window: when the last rating round was started, and a button
// that asks the room for a new one. The button comes back when the room
// hears of the start, whoever started it.
HxToolWindow {
    id: root
    signal startAppriseSucceed()

    width: 315
    fixedHeight: 243 + HxStyle.titleBarHeight
    titleText: qsTr("appraise")

    Component.onCompleted: handler.getLastAppraiseTime()

    HxHttpHandler {
        id: handler
        onGetLastAppraiseTimeResult: lastTime.text = result !== "" ? qsTr("last appraise time:") + result
                                                                   : qsTr("no apprise")
        // A refused start brings no room message: the button comes back
        // here, so that the teacher can try again.
        onStartAppraiseResult: {
            if (!result)
                startButton.enabled = true
        }
    }

    HxStartMessageInterface {
        onStartSucceed: {
            startButton.enabled = true
            root.startAppriseSucceed()
        }
    }

    Text {
        id: hint
        objectName: "hintText"
        width: 260
        height: 30
        anchors.horizontalCenter: parent.horizontalCenter
        // The content area begins below the title area.
        y: 56
        text: qsTr("students will apprise your class,each student can only apprise once")
        textFormat: Text.PlainText
        color: "#484d5c"
        font.pixelSize: 14
        font.family: HxStyle.cmsFontFamily
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }

    Text {
        id: lastTime
        objectName: "lastTimeText"
        width: 260
        height: 14
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: hint.bottom
        anchors.topMargin: 20
        // The time comes from the server: shown as text, never as markup.
        textFormat: Text.PlainText
        color: "#484d5c"
        font.pixelSize: 14
        font.family: HxStyle.cmsFontFamily
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
    }

    HxCheckButton {
        id: startButton
        objectName: "startButton"
        width: 112
        height: 40
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        text: qsTr("start apprise")
        font.pixelSize: 14
        font.family: HxStyle.cmsFontFamily
        isHasShadow: false
        leftPadding: 0
        rightPadding: 0
        topPadding: 0
        bottomPadding: 0
        onClicked: {
            handler.startAppraise()
            startButton.enabled = false
        }
    }
}
