import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The room's information, details and contacts. Only a host edits, and the
// room information only before the lesson. A refused or failed save brings
// the teacher back into edit mode with the edits kept, while the room data
// shown outside edit mode stays what the server holds.
Item {
    id: root
    objectName: "HxReadyInfoView"
    HxEventTrackingScope.category: qsTr("ReadyInfoView")

    readonly property var readyInfo: HxKernel.readyInfo
    readonly property bool canModify: HxKernel.activeUser.userRole === HxMasterUser.Compere
    readonly property bool canModifyRoomInfo: canModify && (HxKernel.roomStatus === HxKernel.Opened
                                                             || HxKernel.roomStatus === HxKernel.Closed)
    property bool modifyMode: false
    property int sendRequestCount: 0
    property bool saveFailed: false
    // What the server held before a save wrote the edits into readyInfo.
    property var serverValues: null
    readonly property bool changed: roomCard.changed || notePad.changed || readyInfo.contactsModified

    function lessonNotStarted() {
        return HxKernel.roomStatus === HxKernel.Opened || HxKernel.roomStatus === HxKernel.Closed
    }

    function enterEdit() {
        modifyMode = true
    }

    function leaveEdit() {
        modifyMode = false
        roomCard.reset()
        notePad.reset()
        readyInfo.cancelEditContact()
    }

    function save() {
        sendRequestCount = 0
        saveFailed = false
        if (!lessonNotStarted()) {
            // The edits stay: the teacher may copy them or keep them for later.
            HxTopAlertsCall.danger("ReadyPage", qsTr("save fail, live is started"), "readyPage-roomInfo")
            return
        }
        if (roomCard.changed && !roomCard.check())
            return
        serverValues = { roomName: readyInfo.roomName, startTime: readyInfo.startTime,
                         endTime: readyInfo.endTime, remark: readyInfo.remark }
        var wrote = false
        if (roomCard.changed) {
            readyInfo.roomName = roomCard.nameText
            readyInfo.startTime = roomCard.startText
            readyInfo.endTime = roomCard.endText
            wrote = true
        }
        if (notePad.changed) {
            readyInfo.remark = notePad.editText
            wrote = true
        }
        var contacts = readyInfo.contactsModified
        if (wrote) {
            sendRequestCount += 1
            readyInfo.uploadRoomInfo()
        }
        if (contacts) {
            sendRequestCount += 1
            readyInfo.updateContacts()
        }
        // Out of edit mode, the cards keep the edits until every answer is in.
        modifyMode = false
    }

    function answered(success) {
        if (!success)
            saveFailed = true
        sendRequestCount = Math.max(0, sendRequestCount - 1)
        if (sendRequestCount > 0)
            return
        if (saveFailed) {
            modifyMode = true
        } else {
            HxTopAlertsCall.success("ReadyPage", qsTr("save success"), "readyPage-roomInfo")
            roomCard.reset()
            notePad.reset()
        }
    }

    function cancel() {
        if (changed)
            giveUpDialog.show()
        else
            leaveEdit()
    }

    Connections {
        target: root.readyInfo
        function onUploadRoomInfoFinished(success, message) {
            if (!success) {
                var server = root.serverValues
                if (server) {
                    roomCard.following = false
                    root.readyInfo.roomName = server.roomName
                    root.readyInfo.startTime = server.startTime
                    root.readyInfo.endTime = server.endTime
                    root.readyInfo.remark = server.remark
                    roomCard.following = true
                }
                HxTopAlertsCall.danger("ReadyPage", qsTr("RoomInfo save fail,please try again later"),
                                       "readyPage-roomInfo")
            }
            root.answered(success)
        }
        function onUpdateContactFinished(success, message) {
            if (!success)
                HxTopAlertsCall.danger("ReadyPage", qsTr("'contacts' save fail,please try again later"),
                                       "readyPage-contact")
            root.answered(success)
        }
        function onRoomInfoUpdated() {
            HxTopAlertsCall.success("ReadyPage", qsTr("RoomInfo has updated"), "readyPage-roomInfo")
        }
    }

    HxReadyInfoViewHeader {
        id: header
        width: parent.width
        canModify: root.canModify
        canModifyRoomInfo: root.canModifyRoomInfo
        modifyMode: root.modifyMode
        saveEnabled: root.changed
        updateTime: root.readyInfo.updateTime
        onEditClicked: root.enterEdit()
        onCancelClicked: root.cancel()
        onSaveClicked: root.save()
    }

    Flickable {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: cards.height + 24
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: cards
            x: 24
            width: parent.width - 48
            spacing: 16
            HxRoomInfoItem {
                id: roomCard
                width: parent.width
                readyInfo: root.readyInfo
                editing: root.modifyMode && root.canModifyRoomInfo
            }
            HxNotePadItem {
                id: notePad
                width: parent.width
                readyInfo: root.readyInfo
                editing: root.modifyMode
            }
            HxContactsItem {
                width: parent.width
                readyInfo: root.readyInfo
                editing: root.modifyMode
            }
        }
    }

    HxWarningDialog {
        id: giveUpDialog
        objectName: "giveUpDialog"
        titleText: qsTr("Give up modifying content?")
        buttonText: [qsTr("continue editing"), qsTr("yes")]
        onAccepted: root.leaveEdit()
    }
}
