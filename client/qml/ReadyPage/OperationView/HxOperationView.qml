import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The room's promotion channels that students are shown; a host edits
// them, and each card must be complete or empty before a save.
Item {
    id: root
    objectName: "HxOperationView"
    HxEventTrackingScope.category: qsTr("OperationView")

    readonly property var operation: HxKernel.operation
    readonly property bool canModify: HxKernel.activeUser.userRole === HxMasterUser.Compere
    property bool modifyMode: false
    readonly property var cardList: [weiXin, weiBo, qq]

    function reset() {
        for (var i = 0; i < cardList.length; ++i)
            cardList[i].reset()
    }
    function anyChanged() {
        for (var i = 0; i < cardList.length; ++i)
            if (cardList[i].changed())
                return true
        return false
    }
    function save() {
        var valid = true
        for (var i = 0; i < cardList.length; ++i)
            valid = cardList[i].validate() && valid
        if (!valid) {
            HxTopAlertsCall.warning("ReadyPage", qsTr("Please improve the operation information first"),
                                    "readyPage-operation")
            return
        }
        for (var j = 0; j < cardList.length; ++j)
            cardList[j].write()
        if (typeof operation.updateOperationInfo === "function")
            operation.updateOperationInfo()
        modifyMode = false
    }
    function cancel() {
        if (anyChanged()) {
            giveUpDialog.show()
            return
        }
        modifyMode = false
    }

    Component.onCompleted: reset()

    Connections {
        target: root.operation
        ignoreUnknownSignals: true
        function onUploadOperationInfoFinished(success) {
            if (success)
                HxTopAlertsCall.success("ReadyPage", qsTr("Operation info save success"), "readyPage-operation")
            else
                HxTopAlertsCall.danger("ReadyPage", qsTr("Operation info save fail, please try again later"),
                                       "readyPage-operation")
        }
        function onOperationInfoUpdated() {
            if (!root.modifyMode)
                root.reset()
            HxTopAlertsCall.success("ReadyPage", qsTr("Operation info update"), "readyPage-operation")
        }
    }

    HxOperationHeader {
        id: header
        width: parent.width
        canModify: root.canModify
        canModifyRoomInfo: HxKernel.roomStatus !== HxKernel.Disabled
        modifyMode: root.modifyMode
        saveEnabled: true
        updateTime: root.operation.updateTime || ""
        onEditClicked: root.modifyMode = true
        onCancelClicked: root.cancel()
        onSaveClicked: root.save()
    }

    Flickable {
        id: flick
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: cards.height + 24
        clip: true
        ScrollBar.vertical: ScrollBar { width: 10 }
        Column {
            id: cards
            x: 24
            width: parent.width - 48
            spacing: 16
            // Spare height goes to the first two cards in equal parts.
            readonly property real spare: Math.max(0, flick.height - 24 - 2 * 16 - 3 * 56 - 150 - 150
                                                      - qq.bodyHeight)
            HxOperationWeiXinCard {
                id: weiXin
                width: parent.width
                operation: root.operation
                editing: root.modifyMode
                bodyHeight: 150 + cards.spare / 2
            }
            HxOperationWeiBoCard {
                id: weiBo
                width: parent.width
                operation: root.operation
                editing: root.modifyMode
                bodyHeight: 150 + cards.spare / 2
            }
            HxOperationQQCard {
                id: qq
                width: parent.width
                operation: root.operation
                editing: root.modifyMode
            }
        }
    }

    HxWarningDialog {
        id: giveUpDialog
        titleText: qsTr("Give up modifying content?")
        buttonText: [qsTr("continue editing"), qsTr("yes")]
        onAccepted: {
            root.reset()
            root.modifyMode = false
        }
    }
}
