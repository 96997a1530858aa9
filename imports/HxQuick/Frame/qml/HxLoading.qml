import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// The loading overlay of a classroom tool page. start() shows it only when
// the request takes longer than a second; failed() swaps the busy indicator
// for the failure view, whose button asks the page to try again.
Rectangle {
    id: root
    property int buttonHeight: 48
    property int buttonFontSize: 16
    // Whether the failure view, not the busy indicator, is the overlay's
    // face (shown or not: a failure within the first second stays hidden).
    readonly property bool failureShown: failedState
    property bool failedState: false
    signal signalButtonClicked()

    anchors.fill: parent
    visible: false
    color: "#ffffff"

    function start() {
        failedState = false
        delay.restart()
    }
    function stop() {
        delay.stop()
        root.visible = false
    }
    function failed() {
        delay.stop()
        failedState = true
    }

    Timer {
        id: delay
        interval: 1000
        onTriggered: root.visible = true
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    HxBusyImage {
        id: busy
        objectName: "busyImage"
        visible: !root.failedState
        anchors.centerIn: parent
    }

    Column {
        id: failure
        objectName: "failureView"
        visible: root.failedState
        anchors.centerIn: parent
        spacing: 16
        HxColorIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 50
            height: 50
            source: Qt.resolvedUrl("../icons/failed.svg")
            color: HxStyle.primaryColor
            imageItem.sourceSize: Qt.size(50, 50)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("loading failed,please restart later")
            textFormat: Text.PlainText
            color: "#737885"
            font.pixelSize: 18
            font.family: HxStyle.cmsFontFamily
        }
        HxCheckButton {
            objectName: "restartButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(112, implicitWidth)
            height: root.buttonHeight
            text: qsTr("restart loading")
            font.pixelSize: root.buttonFontSize
            font.family: HxStyle.cmsFontFamily
            isHasShadow: false
            leftPadding: 0
            rightPadding: 0
            topPadding: 0
            bottomPadding: 0
            onClicked: {
                root.signalButtonClicked()
                root.start()
            }
        }
    }
}
