import QtQuick 2.15
import HxQuick.Controls 1.0

// The class-state switcher: one of four faces ("wait", "start", "resting",
// "inClass") that the footer chooses.
Item {
    id: root
    property string face: "start"
    property bool starting: false
    property bool startEnabled: true
    property bool classOffing: false
    signal startClicked()
    signal restClicked()
    signal classOffClicked()
    signal resumeClicked()
    width: 102
    height: 36

    HxRaisedButton {
        objectName: "waitButton"
        visible: root.face === "wait"
        anchors.fill: parent
        enabled: false
        text: qsTr("Wait for transition")
    }
    HxRaisedButton {
        objectName: "startButton"
        visible: root.face === "start"
        anchors.fill: parent
        enabled: !root.starting && root.startEnabled
        text: root.starting ? qsTr("Attending...") : qsTr("Attend")
        onClicked: root.startClicked()
    }
    HxRaisedButton {
        objectName: "resumeButton"
        visible: root.face === "resting"
        anchors.fill: parent
        text: qsTr("Resume rest")
        onClicked: root.resumeClicked()
    }
    Column {
        visible: root.face === "inClass"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        HxStrokedButton {
            objectName: "restButton"
            width: 102
            height: 30
            enabled: !root.classOffing
            text: qsTr("Get Rest")
            onClicked: root.restClicked()
        }
        HxRaisedButton {
            objectName: "classOffButton"
            width: 102
            height: 30
            enabled: !root.classOffing
            text: qsTr("Class Off")
            onClicked: root.classOffClicked()
        }
    }
}
