import QtQuick 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0
import HxQuick.ChatRoom 1.0
import "HxHandOver.js" as HandOver

// The chat room at the right of the stream window, and the hand-over of
// the live between two teachers whose messages travel through it.
//
// A hand-over answer is acted on only when it comes from the teacher this
// client asked while that request still waits, and "finished" only from the
// teacher whose request this client accepted: anyone in the room can send
// such a map addressed to anyone.
Item {
    id: root
    objectName: "HxDiscussionView"
    HxEventTrackingScope.category: qsTr("DiscussionView")
    property var liveView: null
    property var requestFrom: null      // the map of the teacher asking this client
    property string askedUserID         // whom this client asked, while waiting
    property string acceptedFromUserID  // whose request this client accepted
    readonly property string myUserID: HxKernel.activeUser.userId
    readonly property alias chatRoom: chatLoader.item
    signal switchButtonClicked()

    function closeEvent() {}

    function roleText(role) {
        switch (role) {
        case HxMasterUser.Student: return "student"
        case HxMasterUser.Teacher: return "teacher"
        case HxMasterUser.Assistant: return "assistant"
        case HxMasterUser.Compere: return "host"
        }
        return "student"
    }

    function send(to, status) {
        var room = chatLoader.item
        var map = { "destUserName": to.userName, "destUserID": to.userID, "destUserType": to.userType,
                    "exchangeStatus": status }
        if (room && typeof room.sendUserInfo === "function")
            room.sendUserInfo(map)
        else
            console.warn("hand-over", status, "not sent: the chat room offers no sendUserInfo")
    }

    function onHandOverMessage(info) {
        var state = { "myUserID": myUserID, "askedUserID": askedUserID, "acceptedFromUserID": acceptedFromUserID,
                      "exchanging": HxChatKernel.isExchangingMicrophone }
        if (info.destUserID === myUserID || info.userID === myUserID)
            console.info("hand-over", info.exchangeStatus, "from", info.userID, "to", info.destUserID)
        switch (HandOver.decide(state, info)) {
        case "remember-asked":
            askedUserID = info.destUserID
            break
        case "ask":
            requestFrom = info
            HxKernel.liveConfig.transitionUsername = info.userName
            break
        case "accepted":
            askedUserID = ""
            HxChatKernel.isExchangingMicrophone = false
            HxTopAlertsCall.success("LiveWindow", qsTr("succss exchange to") + info.userName)
            HxLiveConfigReplica.activePush = false
            send(info, "finished")
            break
        case "rejected":
            askedUserID = ""
            HxChatKernel.isExchangingMicrophone = false
            HxTopAlertsCall.warning("LiveWindow",
                                    info.userName + qsTr("can not exchange now,please contact to try later"))
            break
        case "take-over":
            acceptedFromUserID = ""
            if (HxLiveConfigReplica.audioDeviceName === "")
                HxLiveConfigReplica.callDetectWindowRequested()
            else
                HxLiveConfigReplica.activePush = true
            break
        default:
            if (info.destUserID === myUserID)
                console.warn("hand-over message ignored from", info.userID, info.exchangeStatus)
        }
    }

    Connections {
        target: HxKernel.liveConfig
        function onTransitionAccepted() {
            if (!root.requestFrom)
                return
            root.acceptedFromUserID = root.requestFrom.userID
            root.send(root.requestFrom, "accepted")
            root.requestFrom = null
        }
        function onTransitionRejected() {
            if (!root.requestFrom)
                return
            root.send(root.requestFrom, "rejected")
            root.requestFrom = null
        }
    }
    Connections {
        target: HxChatKernel
        function onExchangeMicrophone(userInfo) { root.onHandOverMessage(userInfo) }
        function onHandsupTip() {
            HxTopAlertsCall.warning("LiveWindow", qsTr("please start class before call"), "HxDiscussionView")
        }
        function onCallTip() {
            HxTopAlertsCall.warning("LiveWindow", qsTr("please start class before call"), "HxDiscussionView")
        }
        function onAtTheTeacher(atUuids, atContent) {
            if (atUuids.indexOf(root.myUserID) >= 0)
                HxTopAlertsCall.warning("LiveWindow", atContent)
        }
    }
    Connections {
        target: HxKernel.activeUser
        function onNickNameChanged() { HxChatKernel.userName = HxKernel.activeUser.nickName }
    }
    Connections {
        target: HxLiveConfigReplica
        function onActivePusherChanged() { HxChatKernel.activePusher = HxLiveConfigReplica.activePusher }
    }

    Timer {
        interval: 1000
        running: true
        onTriggered: chatLoader.active = true
    }
    Loader {
        id: chatLoader
        objectName: "chatRoomLoader"
        anchors.fill: parent
        active: false
        sourceComponent: HxChatRoom {
            Component.onCompleted: {
                var user = HxKernel.activeUser
                HxChatKernel.userName = user.nickName
                HxChatKernel.userID = user.userId
                HxChatKernel.userType = root.roleText(user.userRole)
                HxChatKernel.roomID = user.roomId
                HxChatKernel.password = HxKernelReplica.password
                HxChatKernel.activePusher = HxLiveConfigReplica.activePusher
            }
        }
    }
    Connections {
        target: chatLoader.item
        ignoreUnknownSignals: true
        function onSwitchButtonClicked() { root.switchButtonClicked() }
    }
}
