import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.ImageViewer 1.0

// The teachers' board list: paging and unread counting.
Rectangle {
    id: root
    property bool isVisible: true
    property bool needLoadMore: false
    property bool loadMoreFinished: false
    property bool isPin: false
    property int readedMessageCount: 0
    readonly property int unreadMessageCount: isPin ? Math.max(0, list.count - readedMessageCount) : 0
    property int tempCount: 0
    property string tipText: qsTr("no speaker")
    readonly property alias listView: list
    readonly property var handler: HxChatKernel.teacherDiscussListViewHandler
    anchors.fill: parent

    function positionViewAtEnd() {
        list.positionViewAtEnd()
        list.positionViewAtEnd()
    }
    function lessThanOnePage() { if (list.contentHeight <= list.height) readedMessageCount = list.count }
    function loadMore() {
        tempCount = unreadMessageCount
        headState.loading = true
        list.currentIndex = 0
        handler.slotLoadMoreData(false)
    }

    QtObject {
        id: headState
        property bool visible: false
        property bool loading: false
        property string buttonText: qsTr("more message")
    }
    ListView {
        id: list
        objectName: "administrationList"
        // No current row but while one is needed: the list makes the current
        // row's delegate wherever it is, and trimming the oldest row at the
        // bottom would make row 0 anew for every message.
        currentIndex: -1
        anchors.fill: parent
        clip: true
        model: root.handler.discussDatas
        ScrollBar.vertical: ScrollBar { width: 8; anchors.right: parent.right; anchors.rightMargin: 1 }
        header: Rectangle {
            width: list.width
            height: headState.visible ? 30 : 0
            visible: headState.visible
            AnimatedImage {
                anchors.centerIn: parent
                visible: headState.loading
                playing: visible
                source: "qrc:/HxQuick/ChatRoom/1.0/icons/chat/loading.gif"
            }
            Text {
                anchors.centerIn: parent
                visible: !headState.loading
                textFormat: Text.RichText
                font.pixelSize: 12
                text: "<a href=%1 style=\"color:%2\">".arg("load message").arg(HxStyle.primaryColor)
                      + headState.buttonText + "</a>"
                onLinkActivated: root.loadMore()
            }
        }
        delegate: HxAdministrationItem {
            objectName: "entry_" + chatMessageID
            width: list.width
            chatUserName: modelData.userName
            chatUserID: modelData.userID
            chatMessageID: modelData.messageID
            chatUserType: modelData.userType
            chatTime: modelData.time
            chatIsSpecialMessage: modelData.isSpecialMessage
            chatHeadImage: modelData.headImage
            chatMessageBody: modelData.messageBody
            onSignalOpenImageViewerDialog: {
                viewer.initial(path, HxChatKernel.teacherImageList())
                viewer.show()
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                preventStealing: true
            }
        }
        onContentYChanged: {
            if (contentY - originY < -10) {
                root.needLoadMore = true
                headState.loading = true
            }
            if (contentHeight > height) {
                if (contentY - originY >= contentHeight - height) {
                    root.handler.slotResetData(false)
                    root.isPin = false
                    root.readedMessageCount = count
                } else {
                    root.isPin = true
                }
            }
            if (root.isPin && indexAt(10, contentY + height - 10) === root.readedMessageCount)
                root.readedMessageCount = count
        }
        onMovementEnded: {
            if (root.needLoadMore && root.loadMoreFinished) {
                root.needLoadMore = false
                root.loadMoreFinished = false
                root.tempCount = root.unreadMessageCount
                if (headState.visible) {
                    currentIndex = 0
                    root.handler.slotLoadMoreData(false)
                }
            }
        }
        onModelChanged: root.positionViewAtEnd()
        onHeightChanged: {
            root.lessThanOnePage()
            if (!root.isPin)
                root.positionViewAtEnd()
        }
    }
    Text {
        objectName: "emptyTip"
        anchors.centerIn: parent
        visible: list.count === 0
        text: root.tipText
        font.pixelSize: 12
        color: "#737885"
    }
    Connections {
        target: root.handler
        function onSignalDataAdded(userID) {
            // One row more: one call reaches the end (the double call is
            // for whole pages).
            if (!root.isPin || userID === HxChatKernel.userID)
                list.positionViewAtEnd()
            if (root.isVisible && list.contentHeight <= list.height)
                root.isPin = false
        }
        function onSignalDatasAdded() { root.positionViewAtEnd() }
        function onSignalHeadItemVisible(visible) { headState.visible = visible }
        function onSignalLoadMoreFinished(result) {
            root.loadMoreFinished = true
            headState.loading = false
            if (result) {
                if (list.contentHeight > list.height && list.currentItem)
                    list.contentY += list.currentItem.height + (headState.visible ? 30 : 0)
                headState.buttonText = qsTr("more message")
                root.readedMessageCount = list.count - root.tempCount
            } else {
                headState.buttonText = qsTr("load failed,please reload")
            }
            list.currentIndex = -1
        }
    }
    HxImageViewer {
        id: viewer
        objectName: "imageViewer"
    }
}
