import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Layouts 1.3
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.Screenshot 1.0
import HxQuick.Teacher 1.0

// The chat panel of the stream window: the connect-mic strip, the four
// boards behind a vertical tab bar with their unread badges, and the bridge
// between the room's call signalling and the media side of the client.
Item {
    id: root
    property int currentIndex: 0
    readonly property bool isCalling: HxChatKernel.callStatus === "call_connecting"
                                      || HxChatKernel.callStatus === "call_connected"
    readonly property bool hasRaisedHand: raisedHands.count > 0
    readonly property bool studentTabCurrent: currentIndex === 3
    readonly property alias discussBoard: discussBoard
    readonly property alias administrationBoard: administrationBoard
    signal switchButtonClicked()

    anchors.fill: parent

    // The client answers a microphone exchange through this.
    function sendUserInfo(userInfo) {
        HxChatKernel.exchangeMicrophoneMessageInterface.slotSendMessage(userInfo)
    }

    function hangUpIfCalling() {
        if (!isCalling)
            return
        HxChatKernel.callMessageInterface.slotSendMessage("over")
        HxChatKernel.callStatus = "call_hangup"
    }

    function callStudent(userName, userID) {
        if (isCalling)
            HxChatKernel.callMessageInterface.slotSendMessage("over")
        HxChatKernel.callerName = userName
        HxChatKernel.callerID = userID
        HxChatKernel.callStatus = "call_connecting"
        HxChatKernel.callMessageInterface.slotSendMessage("apply")
    }

    function elapsedText(seconds) {
        var minutes = Math.floor(seconds / 60) % 60
        var rest = seconds % 60
        return (minutes < 10 ? "0" : "") + minutes + ":" + (rest < 10 ? "0" : "") + rest
    }

    Component.onCompleted: {
        HxChatKernel.getMemberListData.slotGetMemberListData()
        HxChatKernel.getQuestionData.slotGetQuestionData()
        HxChatKernel.getAnnouncementData.slotGetAnnouncementData()
        HxChatKernel.getBaseTime.slotQueryBaseTime()
    }

    MouseArea {
        anchors.fill: parent
        onPressed: {
            root.forceActiveFocus()
            mouse.accepted = false
        }
    }

    HxSortFilterProxyModel {
        id: raisedHands
        objectName: "raisedHands"
        sourceModel: HxChatKernel.studentListViewHandler.studentDatas
        filters: ValueFilter { roleName: "modelData.isHandsup"; value: 1 }
        // Every row here has its hand up, so no sorter on isHandsup.
        sorters: [
            RoleSorter { roleName: "modelData.isCall"; ascendingOrder: false },
            RoleSorter { roleName: "modelData.handsupOrder" },
            StringSorter { roleName: "modelData.userName" }
        ]
    }

    Connections {
        target: HxChatKernel.handsupMessageInterface
        function onSignalMessageReceived(message) {
            if (HxChatKernel.userID === HxChatKernel.activePusher)
                handsUpCheckBox.checked = message.isHandsup !== 0
        }
    }
    Connections {
        target: HxChatKernel
        function onActivePusherChanged() {
            HxChatKernel.handsupMessageInterface.slotSendIsHandupMessage({"isHandsup": 0})
            HxChatKernel.callMessageInterface.slotSendCallStatusMessage(0)
            HxChatKernel.studentListViewHandler.slotPutAllHandsDown()
            if (HxChatKernel.activePusher === "") {
                handsUpCheckBox.checked = false
                root.hangUpIfCalling()
            }
        }
        function onCallerNameChanged() {
            if (HxChatKernel.callerName !== "" && !callRow.stateSeen)
                callRow.shown = true
        }
        function onCallStatusChanged() { callRow.follow(HxChatKernel.callStatus) }
    }
    Connections {
        target: HxChatKernel.callMessageInterface
        function onSignalSetCallSdkRequest(request) { HxLiveConfigReplica.callRequest = request }
    }
    Connections {
        target: HxLiveConfigReplica
        function onCallResponseChanged(response) {
            HxChatKernel.callMessageInterface.slotSetCallSdkResponse(response)
        }
    }

    Column {
        id: strip
        objectName: "connectMicStrip"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.right: parent.right
        clip: true
        height: handsUpRow.height + (handsUpCheckBox.checked ? (callRow.visible ? callRow.height : 0)
                                     + (tipRow.visible ? tipRow.height : 0)
                                     + (raisedRow.visible ? raisedRow.height : 0) : 0)
        Behavior on height { HxValueAnimation {} }

        Item {
            id: handsUpRow
            width: parent.width
            height: 30
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                HxCheckBox {
                    id: handsUpCheckBox
                    objectName: "handsUpCheckBox"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("allow hands up")
                    onSignalCheckedChanged: HxChatKernel.handsupMessageInterface.slotSendMessage(
                                                {"isHandsup": checked ? 1 : 0})
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("(only allow app)")
                    color: "#b2b6bf"
                    font.pixelSize: 12
                    font.family: HxStyle.cmsFontFamily
                }
            }
        }

        Item {
            id: callRow
            objectName: "callRow"
            property bool shown: false
            property bool stateSeen: false
            property int elapseTime: 0
            property string statusText: ""
            property color statusColor: "#df3c39"
            width: parent.width
            height: 30
            visible: shown

            function follow(status) {
                stateSeen = true
                if (status !== "call_connected") {
                    elapseTimer.stop()
                    elapseTime = 0
                }
                switch (status) {
                case "call_connecting":
                    statusText = qsTr("call_connecting")
                    statusColor = HxStyle.primaryColor
                    shown = true
                    hideTimer.stop()
                    break
                case "call_connected":
                    statusColor = "#b2b6bf"
                    shown = true
                    elapseTimer.start()
                    hideTimer.stop()
                    break
                case "call_disconnected":
                case "call_hangup":
                case "call_refuse":
                    statusText = status === "call_disconnected" ? qsTr("call_disconnected")
                               : status === "call_hangup" ? qsTr("call_hangup") : qsTr("call_refuse")
                    statusColor = "#df3c39"
                    shown = true
                    hideTimer.restart()
                    break
                default:
                    statusText = ""
                    statusColor = "#df3c39"
                }
            }

            Timer {
                id: elapseTimer
                interval: 1000
                repeat: true
                onTriggered: callRow.elapseTime += 1
            }
            Timer {
                id: hideTimer
                objectName: "hideTimer"
                interval: 2000
                onTriggered: callRow.shown = false
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                HxColorIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    source: "qrc:/HxQuick/ChatRoom/1.0/icons/student/Microphone.svg"
                    color: "#b2b6bf"
                }
                Text {
                    objectName: "callerName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 180)
                    elide: Text.ElideRight
                    text: HxChatKernel.callerName
                    color: "#0d152d"
                    font.pixelSize: 12
                    font.family: HxStyle.cmsFontFamily
                }
                AnimatedImage {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: HxChatKernel.callStatus === "call_connected"
                    playing: visible
                    source: "qrc:/HxQuick/ChatRoom/1.0/icons/student/VoiceSpectrum.gif"
                }
                Text {
                    id: statusLabel
                    objectName: "callStatusText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: HxChatKernel.callStatus === "call_connected" ? root.elapsedText(callRow.elapseTime)
                                                                       : callRow.statusText
                    color: callRow.statusColor
                    font.pixelSize: 12
                    font.family: HxStyle.cmsFontFamily
                }
            }
            HxCheckButton {
                objectName: "hangUpButton"
                anchors.right: parent.right
                anchors.rightMargin: 60
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 8
                isHasShadow: false
                borderWidth: 0
                visible: root.isCalling
                HxColorIcon {
                    anchors.fill: parent
                    source: "qrc:/HxQuick/ChatRoom/1.0/icons/student/HangUp.svg"
                    color: "#e0423f"
                }
                onClicked: messageDialog.show()
            }
        }

        Item {
            id: tipRow
            objectName: "tipRow"
            width: parent.width
            height: 30
            visible: (!root.hasRaisedHand || root.studentTabCurrent) && !callRow.visible
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                HxColorIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    source: "qrc:/HxQuick/ChatRoom/1.0/icons/student/HandsUp.svg"
                    color: "#b2b6bf"
                }
                Text {
                    id: tipText
                    objectName: "tipText"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.RichText
                    color: "#0d152d"
                    font.pixelSize: 12
                    font.family: HxStyle.cmsFontFamily
                    text: !root.studentTabCurrent
                          ? qsTr("no student hands up,")
                            + "<style>a{text-decoration: none}</style><a href=%1 style=\"color:%2\">"
                              .arg("link clicked").arg("#4490fd")
                            + qsTr("click student list to connect") + "</a>"
                          : root.hasRaisedHand ? qsTr("student hands up,please select student to connect")
                                               : qsTr("no student hands up,please select student to connect")
                    onLinkActivated: root.currentIndex = 3
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.NoButton
                        cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }
            }
        }

        Item {
            id: raisedRow
            objectName: "raisedRow"
            width: parent.width
            height: 30
            visible: root.hasRaisedHand && !root.studentTabCurrent
            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.rightMargin: 48
                height: parent.height
                clip: true
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Repeater {
                        model: raisedHands
                        delegate: Rectangle {
                            id: cell
                            objectName: "raisedHand_" + index
                            property string userName: modelData.userName
                            property bool hovered: false
                            width: Math.max((root.width - 48 - 16 - 20) / 3, cellRow.implicitWidth + 16)
                            height: 26
                            radius: 4
                            color: !cellMouse.pressed ? (hovered ? "black" : "white") : "grey"
                            Row {
                                id: cellRow
                                anchors.centerIn: parent
                                spacing: 10
                                opacity: cell.hovered ? 0.5 : 1
                                HxColorIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 14
                                    height: 14
                                    source: "qrc:/HxQuick/ChatRoom/1.0/icons/student/HandsUp.svg"
                                    color: HxStyle.primaryColor
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, cell.width - 40)
                                    elide: Text.ElideRight
                                    text: modelData.userName
                                    color: HxStyle.primaryColor
                                    font.pixelSize: 12
                                    font.family: HxStyle.cmsFontFamily
                                }
                            }
                            Text {
                                anchors.centerIn: parent
                                visible: cell.hovered
                                text: qsTr("link")
                                color: "white"
                                font.pixelSize: 12
                                font.family: HxStyle.cmsFontFamily
                            }
                            MouseArea {
                                id: cellMouse
                                anchors.fill: parent
                                hoverEnabled: handsUpCheckBox.checked
                                onEntered: cell.hovered = true
                                onExited: cell.hovered = false
                                onHoverEnabledChanged: if (!hoverEnabled) cell.hovered = false
                                onClicked: root.callStudent(modelData.userName, modelData.userID)
                            }
                        }
                    }
                }
            }
            HxCheckButton {
                objectName: "moreButton"
                anchors.right: parent.right
                anchors.rightMargin: 17
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                radius: 7
                isHasShadow: false
                borderWidth: 0
                visible: raisedHands.count > 3
                HxColorIcon {
                    anchors.fill: parent
                    source: "qrc:/HxQuick/ChatRoom/1.0/icons/student/More.svg"
                    color: HxStyle.primaryColor
                }
                onClicked: root.currentIndex = 3
            }
        }
    }

    Rectangle {
        id: line
        anchors.top: strip.bottom
        anchors.topMargin: 6
        width: parent.width
        height: 1
        color: "#e6e6e6"
    }

    Rectangle {
        id: tabBar
        objectName: "tabBar"
        anchors.right: parent.right
        anchors.top: line.bottom
        anchors.bottom: parent.bottom
        width: 48
        color: "#484d5c"
        Column {
            Repeater {
                model: [
                    {"name": qsTr("discuss"), "icon": "Discuss.svg"},
                    {"name": qsTr("question"), "icon": "Question.svg"},
                    {"name": qsTr("administration"), "icon": "Administration.svg"},
                    {"name": qsTr("student"), "icon": "Student.svg"}
                ]
                delegate: Rectangle {
                    id: tab
                    objectName: "tab_" + index
                    readonly property bool current: root.currentIndex === index
                    readonly property color tint: current ? HxStyle.primaryColor : "#91949c"
                    width: 48
                    height: 72
                    color: current ? "white" : "#484d5c"
                    Behavior on color { HxColorAnimation {} }
                    HxColorIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: parent.top
                        anchors.topMargin: 16
                        width: 16
                        height: 16
                        source: "qrc:/HxQuick/ChatRoom/1.0/icons/rightbar/" + modelData.icon
                        color: tab.tint
                        Behavior on color { HxColorAnimation {} }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 16
                        text: modelData.name
                        color: tab.tint
                        font.pixelSize: 14
                        font.family: HxStyle.cmsFontFamily
                        Behavior on color { HxColorAnimation {} }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: "#30374a"
                        visible: index !== 3
                    }
                    MouseArea {
                        anchors.fill: parent
                        onPressed: tab.forceActiveFocus()
                        onClicked: {
                            root.currentIndex = index
                            if (index === 1)
                                HxChatKernel.getBanQuestionData.slotQueryBanQuestionData()
                        }
                    }
                }
            }
        }
    }

    Item {
        id: boards
        anchors.left: parent.left
        anchors.right: tabBar.left
        anchors.top: line.bottom
        anchors.bottom: parent.bottom
        HxDiscussBoard {
            id: discussBoard
            objectName: "discussBoard"
            anchors.fill: parent
            visible: root.currentIndex === 0
        }
        HxQuestionBoard {
            objectName: "questionBoard"
            anchors.fill: parent
            visible: root.currentIndex === 1
        }
        HxAdministrationBoard {
            id: administrationBoard
            objectName: "administrationBoard"
            anchors.fill: parent
            visible: root.currentIndex === 2
            onSignalSendExchangeMessage: {
                HxChatKernel.exchangeMicrophoneMessageInterface.slotSendMessage(userInfo)
                HxChatKernel.isExchangingMicrophone = true
            }
        }
        HxStudentBoard {
            objectName: "studentBoard"
            anchors.fill: parent
            visible: root.currentIndex === 3
        }
    }

    Component {
        id: badge
        Rectangle {
            property int count: 0
            height: 16
            width: Math.max(16, label.implicitWidth + 10)
            radius: 8
            color: HxStyle.primaryColor
            Text {
                id: label
                objectName: "badgeText"
                anchors.centerIn: parent
                text: parent.count > 99 ? "99+" : parent.count
                color: "white"
                font.pixelSize: 10
                font.family: HxStyle.cmsFontFamily
            }
        }
    }
    Loader {
        objectName: "discussBadge"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.top: line.bottom
        anchors.topMargin: 3
        sourceComponent: badge
        active: !discussBoard.visible && discussBoard.unreadMessageCount > 0
        onLoaded: item.count = Qt.binding(function() { return discussBoard.unreadMessageCount })
    }
    Loader {
        objectName: "questionBadge"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.top: line.bottom
        anchors.topMargin: 74
        sourceComponent: badge
        active: HxChatKernel.noAnswerQuestionListViewHandler.noAnswerQuestionCount > 0
        onLoaded: item.count = Qt.binding(function() {
            return HxChatKernel.noAnswerQuestionListViewHandler.noAnswerQuestionCount
        })
    }
    Loader {
        objectName: "administrationBadge"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.top: line.bottom
        anchors.topMargin: 146
        sourceComponent: badge
        active: !administrationBoard.visible && administrationBoard.unreadMessageCount > 0
        onLoaded: item.count = Qt.binding(function() { return administrationBoard.unreadMessageCount })
    }

    HxToolButton {
        id: switchButton
        objectName: "switchButton"
        property bool expanded: false
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        buttonWidth: 15
        buttonHeight: 15
        imageWidth: 15
        imageHeight: 15
        buttonImage: expanded ? "qrc:/HxQuick/ChatRoom/1.0/icons/main/shrink.svg"
                              : "qrc:/HxQuick/ChatRoom/1.0/icons/main/expand.svg"
        toolTipText: expanded ? qsTr("shrink") : qsTr("expand")
        onSignalToolButtonClicked: {
            expanded = !expanded
            root.switchButtonClicked()
            root.forceActiveFocus()
        }
    }

    HxWarningDialog {
        id: messageDialog
        objectName: "messageDialog"
        width: 560
        height: 224
        minimumWidth: 560
        minimumHeight: 224
        maximumWidth: 560
        maximumHeight: 224
        titleText: qsTr("are you sure to hang up the call?")
        bodyText: qsTr("after hang up,you can not talk to the student")
        messageTextColor: HxStyle.primaryColor
        buttonText: [qsTr("cancel"), qsTr("confirm")]
        onAccepted: root.hangUpIfCalling()
    }

    Loader {
        id: screenshotLoader
        objectName: "screenshotLoader"
        active: HxChatKernel.screenshotActive
        sourceComponent: HxScreenshot {
            onSignalFinished: {
                var path = HxChatKernel.picturesPath
                saveToLocal(path)
                HxChatKernel.screenshotFinished(path)
            }
            onVisibleChanged: if (!visible) HxChatKernel.screenshotActive = false
        }
    }
}
