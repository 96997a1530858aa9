import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Dialogs 1.3
import QtQuick.Window 2.12
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.ImageViewer 1.0

// The student board's list: paging, unread counting, the name menu and the
// announcement rows' dialogs.
Rectangle {
    id: root
    property bool isVisible: true
    property bool needLoadMore: false
    property bool loadMoreFinished: false
    property bool isPin: false
    property int readedMessageCount: 0
    readonly property int unreadMessageCount: isPin ? Math.max(0, list.count - readedMessageCount) : 0
    property int tempCount: 0
    // The row a menu or dialog acts on; null once that row is gone (rows are
    // trimmed and cleared under an open menu).
    property QtObject targetEntry: null
    readonly property alias listView: list
    readonly property alias imageViewer: viewer
    readonly property var handler: HxChatKernel.studentDiscussListViewHandler
    signal signalAtTheStudent(string userName, string userID)
    anchors.fill: parent

    function onlyTeacher() {
        teacherOnly.sourceModel = handler.discussDatas
        list.model = teacherOnly
    }
    function allMessage() {
        list.model = handler.discussDatas
        teacherOnly.sourceModel = null
    }
    function positionViewAtEnd() {
        list.positionViewAtEnd()
        list.positionViewAtEnd() // one call does not reach the end
    }
    // Scrolls to the end with the next frame: the rows that arrived since
    // the last one are laid out together, and those that would only scroll
    // through unseen are never made. One call reaches the end from a frame
    // ago (the double call is for whole pages).
    // While messages pour in, at most once every followInterval ms: each
    // follow moves every row shown, so the whole list is drawn again, and
    // the rows that come into view are made; on a busy machine frames come
    // as often as the rows do, and following each one would draw and make
    // every row of the flood. A row that comes after a quiet spell is
    // followed with the next frame as before.
    // On a machine so busy that a follow itself takes long, the next waits
    // a few times that long: following never takes the most of the thread.
    property bool endFollowed: false
    readonly property int followInterval: 50
    property double lastFollow: 0
    property double followWait: followInterval
    function followEnd() {
        var window = list.Window.window
        if (!window) {
            list.positionViewAtEnd()
            return
        }
        // The new row asks the list for a layout, and so the window for a frame.
        endFollowed = true
    }
    function followWhenDue() {
        var wait = root.lastFollow + root.followWait - Date.now()
        // (More than a wait ahead: the clock was set back.)
        if (wait > 0 && wait <= root.followWait) {
            if (!followLater.running)
                followLater.restart(wait)
            return
        }
        root.endFollowed = false
        var start = Date.now()
        root.lastFollow = start
        list.positionViewAtEnd()
        root.followWait = Math.max(root.followInterval, Math.min(4 * (Date.now() - start), 500))
    }
    Connections {
        target: root.endFollowed ? list.Window.window : null
        function onAfterAnimating() { root.followWhenDue() }
    }
    // The follow that was held back, when no frame brings it sooner (a timer
    // may fire a little early: it asks again).
    Timer {
        id: followLater
        function restart(wait) {
            interval = wait
            start()
        }
        onTriggered: if (root.endFollowed) root.followWhenDue()
    }
    function lessThanOnePage() { if (list.contentHeight <= list.height) readedMessageCount = list.count }
    function loadMore() {
        tempCount = unreadMessageCount
        headState.loading = true
        list.currentIndex = 0
        handler.slotLoadMoreData(true)
    }
    function insertChosenPictures(urls) {
        if (!list.currentItem)
            return
        for (var i = 0; i < urls.length; ++i)
            list.currentItem.insertImage(HxChatKernel.localFilePath(urls[i]))
    }

    // Filters only while it is shown, not at every row the board takes.
    HxSortFilterProxyModel {
        id: teacherOnly
        filters: AnyOf {
            RegExpFilter { roleName: "modelData.userType"; pattern: "teacher"; caseSensitivity: Qt.CaseInsensitive }
            RegExpFilter { roleName: "modelData.userType"; pattern: "assistant"; caseSensitivity: Qt.CaseInsensitive }
            RegExpFilter { roleName: "modelData.userType"; pattern: "host"; caseSensitivity: Qt.CaseInsensitive }
        }
    }
    QtObject {
        id: headState
        property bool visible: false
        property bool loading: false
        property string buttonText: qsTr("more message")
    }

    ListView {
        id: list
        objectName: "discussList"
        // No current row but while one is needed: the list makes the current
        // row's delegate wherever it is, and trimming the oldest row at the
        // bottom would make row 0 anew for every message.
        currentIndex: -1
        property int savedIndex: -1
        anchors.fill: parent
        clip: true
        model: root.handler.discussDatas
        ScrollBar.vertical: ScrollBar { width: 8; anchors.right: parent.right; anchors.rightMargin: 1 }
        header: Rectangle {
            objectName: "headItem"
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
                objectName: "loadLink"
                anchors.centerIn: parent
                visible: !headState.loading
                textFormat: Text.RichText
                font.pixelSize: 12
                text: "<a href=%1 style=\"color:%2\">".arg("load message").arg(HxStyle.primaryColor)
                      + headState.buttonText + "</a>"
                onLinkActivated: root.loadMore()
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
        delegate: HxDiscussItem {
            id: entry
            property var myModelData: modelData
            objectName: "entry_" + chatMessageID
            width: list.width
            chatUserName: modelData.userName
            chatUserID: modelData.userID
            chatUserType: modelData.userType
            chatTime: modelData.time
            chatHeadImage: modelData.headImage
            chatMessageBody: modelData.messageBody
            chatMessageID: modelData.messageID
            chatIsSpecialMessage: modelData.isSpecialMessage
            onSignalOpenImageViewerDialog: {
                viewer.initial(path, HxChatKernel.studentImageList())
                viewer.show()
            }
            onSignalEditButtonClicked: {
                if (list.currentItem && list.currentItem.isEditting) {
                    dropLoader.active = true
                    return
                }
                list.savedIndex = index
                list.currentIndex = index
                entry.edit()
            }
            onSignalCancelButtonClicked: {
                list.currentIndex = index
                dropLoader.active = true
            }
            onSignalDeleteButtonClicked: {
                list.currentIndex = index
                root.targetEntry = modelData
                deleteLoader.active = true
            }
            onSignalOpenImageSelectDialog: {
                list.currentIndex = index
                fileDialog.open()
            }
            onSignalMouseInName: root.openNameMenu(entry, x, y)
            onSignalMouseOutName: menuTimer.start()
        }
        onContentYChanged: {
            menuLoader.active = false
            if (contentY - originY < -10) {
                root.needLoadMore = true
                headState.loading = true
            }
            if (contentHeight > height) {
                if (contentY - originY >= contentHeight - height) {
                    root.handler.slotResetData(true)
                    root.isPin = false
                    root.readedMessageCount = count
                } else if (!root.endFollowed) {
                    // Not while the end is to be followed with the next
                    // frame: rows and the head item that come before it move
                    // the content of a list that stands at its end in effect.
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
                    root.handler.slotLoadMoreData(true)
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
        text: qsTr("no speaker")
        font.pixelSize: 12
        color: "#737885"
        MouseArea {
            anchors.fill: parent
            onPressed: parent.forceActiveFocus()
        }
    }
    Connections {
        target: root.handler
        function onSignalDataAdded(userID) {
            if (!root.isPin) {
                // At the bottom already: the trim that the scroll to the end
                // brings, now, while only this row is over (the scroll comes
                // with the next frame, and more rows over would reload them).
                root.handler.slotResetData(true)
                root.followEnd()
            } else if (userID === HxChatKernel.userID) {
                root.followEnd()
            }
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

    // The name menu: students only, none for an ousted one.
    function openNameMenu(entry, x, y) {
        menuTimer.stop()
        if (entry.chatUserType !== "student")
            return
        var students = HxChatKernel.studentListViewHandler
        if (students.slotGetIsOustAtUserID(entry.chatUserID) !== 0)
            return
        root.targetEntry = entry.myModelData
        var at = entry.mapToItem(root, x, y)
        menuLoader.menuX = at.x + 16
        menuLoader.menuY = at.y + 16
        menuLoader.banned = students.slotGetIsBanAtUserID(entry.chatUserID) !== 0
        menuLoader.active = true
    }
    Timer {
        id: menuTimer
        interval: 100
        repeat: true
        onTriggered: {
            if (menuLoader.item && menuLoader.item.menu.containsMouse)
                return
            stop()
            menuLoader.active = false
        }
    }
    Loader {
        id: menuLoader
        objectName: "nameMenuLoader"
        property real menuX
        property real menuY
        property bool banned: false
        active: false
        sourceComponent: Item { // a Loader holds items only
            property alias menu: nameMenu
            HxContextMenu {
                id: nameMenu
                objectName: "nameMenu"
                parent: root
                x: menuLoader.menuX
                y: menuLoader.menuY
                isAtMenuVisible: true
                banMenuText: menuLoader.banned ? qsTr("no ban") : qsTr("ban")
                onVisibleChanged: if (!visible) Qt.callLater(function() { menuLoader.active = false })
                onSignalBanMenuClicked: {
                    if (root.targetEntry)
                        HxChatKernel.banOneMessageInterface.slotSendMessage(root.targetEntry.userID)
                }
                onSignalOustMenuClicked: {
                    if (root.targetEntry) {
                        oustLoader.userName = root.targetEntry.userName
                        oustLoader.active = true
                    }
                }
                onSignalAtMenuClicked: {
                    if (root.targetEntry)
                        root.signalAtTheStudent(root.targetEntry.userName, root.targetEntry.userID)
                }
            }
        }
    }
    Loader {
        id: oustLoader
        property string userName
        active: false
        sourceComponent: Item {
            HxWarningDialog {
                objectName: "oustDialog"
                visible: true
                width: 560; height: 224
                minimumWidth: 560; minimumHeight: 224; maximumWidth: 560; maximumHeight: 224
                titleText: qsTr("are you sure to kick\"") + oustLoader.userName + qsTr("\"out the classroom")
                bodyText: qsTr("after kick out,the student can not enter classroom again,please operate with caution")
                messageTextColor: HxStyle.primaryColor
                buttonText: [qsTr("cancel"), qsTr("oust")]
                onAccepted: {
                    if (root.targetEntry)
                        HxChatKernel.oustMessageInterface.slotSendMessage(root.targetEntry.userID)
                }
                onVisibleChanged: if (!visible) Qt.callLater(function() { oustLoader.active = false })
            }
        }
    }
    Loader {
        id: dropLoader
        active: false
        sourceComponent: Item {
            HxWarningDialog {
                objectName: "dropDialog"
                visible: true
                width: 560; height: 224
                minimumWidth: 560; minimumHeight: 224; maximumWidth: 560; maximumHeight: 224
                titleText: qsTr("are you sure to drop the edit")
                bodyText: "   "
                messageTextColor: HxStyle.primaryColor
                buttonText: [qsTr("continue edit"), qsTr("drop")]
                onAccepted: if (list.currentItem) list.currentItem.drop()
                onRejected: if (list.currentItem) list.currentItem.setActiveFocus()
                onVisibleChanged: if (!visible) Qt.callLater(function() { dropLoader.active = false })
            }
        }
    }
    Loader {
        id: deleteLoader
        active: false
        sourceComponent: Item {
            HxWarningDialog {
                objectName: "deleteDialog"
                visible: true
                width: 560; height: 224
                minimumWidth: 560; minimumHeight: 224; maximumWidth: 560; maximumHeight: 224
                titleText: qsTr("are you sure to delete the announcement")
                bodyText: qsTr("after delete,you can not revoke,please operate with caution")
                messageTextColor: HxStyle.primaryColor
                buttonText: [qsTr("cancel"), qsTr("confirm")]
                onAccepted: {
                    if (root.targetEntry)
                        HxChatKernel.deleteAnnouncementMessageInterface.slotSendMessage(root.targetEntry.messageID)
                    list.currentIndex = list.savedIndex
                }
                onRejected: list.currentIndex = list.savedIndex
                onVisibleChanged: if (!visible) Qt.callLater(function() { deleteLoader.active = false })
            }
        }
    }
    FileDialog {
        id: fileDialog
        title: qsTr("Please choose  picture")
        folder: shortcuts.pictures
        selectExisting: true
        selectMultiple: true
        nameFilters: ["Image Files (*.jpg *.png)"]
        onAccepted: root.insertChosenPictures(fileUrls)
    }
    HxImageViewer {
        id: viewer
        objectName: "imageViewer"
    }
}
