import QtQuick 2.15
import HxQuick.Controls 1.0

// The promotion view's title, the last-update text and the edit buttons;
// the text is recomputed every minute.
Item {
    id: root
    property bool canModify: false
    property bool canModifyRoomInfo: false
    property bool modifyMode: false
    property bool saveEnabled: false
    property string updateTime
    property date now: new Date()
    signal editClicked()
    signal cancelClicked()
    signal saveClicked()
    height: 80

    function pad(value) {
        return value < 10 ? "0" + value : "" + value
    }

    function lastUpdateText() {
        var parts = updateTime.match(/^(\d+)-(\d+)-(\d+)[ T](\d+):(\d+)(?::(\d+))?/)
        if (!parts)
            return ""
        var then = new Date(+parts[1], +parts[2] - 1, +parts[3], +parts[4], +parts[5], +(parts[6] || 0))
        var d = now.getTime() - then.getTime()
        var dayText = pad(then.getMonth() + 1) + "-" + pad(then.getDate()) + " "
        var clock = pad(then.getHours()) + ":" + pad(then.getMinutes())
        var prefix = qsTr("Last update: ")
        if (d > 24 * 3600 * 1000)
            return prefix + dayText + clock
        if (d > 3600 * 1000)
            return prefix + (then.getDate() === now.getDate() ? clock : dayText + clock)
        if (d > 60 * 1000)
            return prefix + Math.floor(d / 60000) + qsTr("minutes") + qsTr("before")
        return prefix + qsTr("a moment ago")
    }

    onUpdateTimeChanged: now = new Date()
    Timer {
        interval: 60000
        repeat: true
        running: true
        onTriggered: root.now = new Date()
    }

    Text {
        x: 32
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Operation")
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 22
        font.bold: true
        font.letterSpacing: 8
        color: HxStyle.primaryText
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        Text {
            objectName: "lastUpdate"
            anchors.verticalCenter: parent.verticalCenter
            text: root.lastUpdateText()
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 14
            color: HxStyle.secondaryText
        }
        HxRaisedButton {
            objectName: "editButton"
            visible: root.canModify && !root.modifyMode
            enabled: root.canModifyRoomInfo
            width: 104
            height: 40
            text: qsTr("Edit")
            onClicked: root.editClicked()
        }
        HxStrokedButton {
            objectName: "cancelButton"
            visible: root.canModify && root.modifyMode
            width: 104
            height: 40
            text: qsTr("Cancel")
            onClicked: root.cancelClicked()
        }
        HxRaisedButton {
            objectName: "saveButton"
            visible: root.canModify && root.modifyMode
            enabled: root.saveEnabled
            width: 104
            height: 40
            text: qsTr("Save")
            onClicked: root.saveClicked()
        }
    }
}
