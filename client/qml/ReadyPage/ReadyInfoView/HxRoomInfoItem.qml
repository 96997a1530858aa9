import QtQuick 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The room card: name, id, status, type, place, the lesson's dates and the
// opening time; in edit mode the name and the dates become fields.
HxCard {
    id: root
    property var readyInfo
    property bool editing: false
    // Server changes of name and dates reach the card at once, also while
    // editing, unless the view is putting the server's values back itself.
    property bool following: true
    property string nameText: readyInfo.roomName
    property string startText: readyInfo.startTime
    property string endText: readyInfo.endTime
    readonly property bool changed: nameText !== readyInfo.roomName || startText !== readyInfo.startTime
                                    || endText !== readyInfo.endTime
    titleText: qsTr("Information")
    bodyHeight: 44 * 3 + 16

    function reset() {
        nameText = readyInfo.roomName
        startText = readyInfo.startTime
        endText = readyInfo.endTime
    }

    function parse(text) {
        var parts = text.match(/^(\d+)-(\d+)-(\d+) (\d+):(\d+)$/)
        return parts ? new Date(+parts[1], +parts[2] - 1, +parts[3], +parts[4], +parts[5]) : null
    }

    // The checks before a save; false with the error raised.
    function check() {
        if (nameText.trim() === "") {
            nameError.raise(qsTr("room name can't be empty"))
            HxTopAlertsCall.warning("ReadyPage", qsTr("Please refine room information and then save it"),
                                    "readyPage-roomInfo")
            return false
        }
        var start = parse(startText)
        var end = parse(endText)
        var now = new Date()
        // A start in the current minute but seconds ago is already past.
        if (!start || start.getTime() < now.getTime()) {
            startError.raise(qsTr("start time can't less than current time"))
            return false
        }
        if (!end || end.getTime() <= start.getTime()) {
            endError.raise(qsTr("end time can't less than start time"))
            return false
        }
        return true
    }

    function statusText() {
        switch (HxKernel.roomStatus) {
        case HxKernel.Closed:
        case HxKernel.Opened:
            return qsTr("not beginning")
        case HxKernel.InClass:
            return qsTr("in living")
        case HxKernel.Dismissed:
            return qsTr("ended")
        case HxKernel.Disabled:
            return qsTr("disabled")
        }
        return qsTr("unknown")
    }

    Connections {
        target: root.readyInfo
        enabled: root.following
        function onRoomNameChanged() { root.nameText = root.readyInfo.roomName }
        function onStartTimeChanged() { root.startText = root.readyInfo.startTime }
        function onEndTimeChanged() { root.endText = root.readyInfo.endTime }
    }

    Grid {
        id: grid
        x: 24
        y: 8
        width: parent.width - 48
        columns: 3
        rowSpacing: 0
        columnSpacing: 0
        property real cell: width / 3

        // Row 1
        Row {
            width: grid.cell
            height: 44
            Text { text: qsTr("Name:"); font.pixelSize: 14; color: HxStyle.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "roomName"
                visible: !root.editing
                width: grid.cell - 100
                anchors.verticalCenter: parent.verticalCenter
                text: root.nameText
                elide: Text.ElideRight
                font.pixelSize: 14
                color: HxStyle.primaryText
            }
            Item {
                visible: root.editing
                width: grid.cell - 100
                height: 36
                anchors.verticalCenter: parent.verticalCenter
                HxOverrunHintTextField {
                    id: nameField
                    objectName: "roomNameField"
                    anchors.fill: parent
                    maxLength: 30
                    countVisible: false
                    placeholderText: qsTr("room name(Within 40 words)")
                    errorString: qsTr("The room name is not empty")
                    inputString: root.nameText
                    onInputStringChanged: root.nameText = inputString
                }
                HxFieldError { id: nameError; anchors.top: parent.bottom }
            }
        }
        Row {
            width: grid.cell
            height: 44
            Text { text: qsTr("RoomID:"); font.pixelSize: 14; color: HxStyle.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Text { text: root.readyInfo.roomId; font.pixelSize: 14; color: HxStyle.primaryText; anchors.verticalCenter: parent.verticalCenter }
        }
        Row {
            width: grid.cell
            height: 44
            Text { text: qsTr("Status:"); font.pixelSize: 14; color: HxStyle.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Text { text: root.statusText(); font.pixelSize: 14; color: HxStyle.primaryText; anchors.verticalCenter: parent.verticalCenter }
        }
        // Row 2
        Row {
            width: grid.cell
            height: 44
            Text { text: qsTr("Lesson Type:"); font.pixelSize: 14; color: HxStyle.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Text { text: root.readyInfo.officeType; font.pixelSize: 14; color: HxStyle.primaryText; anchors.verticalCenter: parent.verticalCenter }
        }
        Row {
            width: grid.cell
            height: 44
            Text { text: qsTr("Location:"); font.pixelSize: 14; color: HxStyle.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Text { text: root.readyInfo.area; font.pixelSize: 14; color: HxStyle.primaryText; anchors.verticalCenter: parent.verticalCenter }
        }
        Item { width: grid.cell; height: 44 }
        // Row 3
        Row {
            width: grid.cell
            height: 44
            Text { text: qsTr("start date/time:"); font.pixelSize: 14; color: HxStyle.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Text { visible: !root.editing; text: root.startText; font.pixelSize: 14; color: HxStyle.primaryText; anchors.verticalCenter: parent.verticalCenter }
            HxDateTimeItem {
                visible: root.editing
                objectName: "startField"
                width: 160
                anchors.verticalCenter: parent.verticalCenter
                text: root.startText
                onChosen: root.startText = value
                HxFieldError { id: startError; anchors.top: parent.bottom }
            }
        }
        Row {
            width: grid.cell
            height: 44
            Text { text: qsTr("end date/time:"); font.pixelSize: 14; color: HxStyle.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Text { visible: !root.editing; text: root.endText; font.pixelSize: 14; color: HxStyle.primaryText; anchors.verticalCenter: parent.verticalCenter }
            HxDateTimeItem {
                visible: root.editing
                objectName: "endField"
                width: 160
                anchors.verticalCenter: parent.verticalCenter
                text: root.endText
                onChosen: root.endText = value
                HxFieldError { id: endError; anchors.top: parent.bottom }
            }
        }
        Row {
            width: grid.cell
            height: 44
            Text { text: qsTr("Room Open Time:"); font.pixelSize: 14; color: HxStyle.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Text { text: qsTr("befor class %1 minute").arg(root.readyInfo.advance); font.pixelSize: 14; color: HxStyle.primaryText; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
