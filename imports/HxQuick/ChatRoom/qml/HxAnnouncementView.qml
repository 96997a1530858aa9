import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Dialogs 1.3
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0
import HxQuick.ImageViewer 1.0

// The announcement list; each announcement edits in place.
Rectangle {
    id: root
    property bool isPin: false
    readonly property alias listView: list
    readonly property alias imageViewer: viewer
    anchors.fill: parent

    function positionViewAtEnd() { list.positionViewAtEnd() }
    // Chosen files come as URLs; their local-file form is the path to insert.
    function insertChosenPictures(urls) {
        if (!list.currentItem)
            return
        for (var i = 0; i < urls.length; ++i)
            list.currentItem.insertImage(HxChatKernel.localFilePath(urls[i]))
    }
    function makeCurrent(index) { list.currentIndex = index }

    ListView {
        id: list
        objectName: "announcementList"
        property int preCurrentIndex: 0
        anchors.fill: parent
        clip: true
        model: HxChatKernel.announcementListViewHandler.announcementDatas
        ScrollBar.vertical: ScrollBar { width: 8; anchors.right: parent.right; anchors.rightMargin: 1 }
        onContentYChanged: root.isPin = !(contentHeight > height && contentY - originY >= contentHeight - height)
        delegate: HxAnnouncementItem {
            id: item
            property var myModelData: modelData
            objectName: "announcement_" + chatMessageID
            width: list.width
            chatUserName: modelData.userName
            chatUserID: modelData.userID
            chatMessageID: modelData.messageID
            chatTime: modelData.time
            chatMessageBody: modelData.messageBody
            onSignalCancelButtonClicked: {
                root.makeCurrent(index)
                dropLoader.active = true
            }
            onSignalEditButtonClicked: {
                if (list.currentItem && list.currentItem.isEditting) {
                    dropLoader.active = true
                    return
                }
                list.preCurrentIndex = index
                list.currentIndex = index
                item.edit()
            }
            onSignalDeleteButtonClicked: {
                root.makeCurrent(index)
                deleteLoader.active = true
            }
            onSignalOpenImageViewerDialog: {
                viewer.initial(path, HxChatKernel.announcementImageList())
                viewer.show()
            }
            onSignalOpenImageSelectDialog: {
                root.makeCurrent(index)
                pictureDialog.open()
            }
        }
    }
    Text {
        objectName: "emptyTip"
        anchors.centerIn: parent
        visible: list.count === 0
        text: qsTr("no announcement")
        font.pixelSize: 12
        font.family: HxStyle.cmsFontFamily
        color: "#737885"
    }
    Connections {
        target: HxChatKernel.announcementListViewHandler
        function onSignalDataAdded(userID) {
            if (!root.isPin || userID === HxChatKernel.userID)
                list.positionViewAtEnd()
        }
        function onSignalDatasAdded() { list.positionViewAtEnd() }
    }
    Loader {
        id: dropLoader
        objectName: "dropLoader"
        active: false
        sourceComponent: Item { // a Loader holds items only
HxWarningDialog {
            objectName: "dropDialog"
            minimumWidth: 560
            minimumHeight: 224
            maximumWidth: 560
            maximumHeight: 224
            width: 560
            height: 224
            visible: true
            titleText: qsTr("are you sure to drop the edit")
            bodyText: "   "
            messageTextColor: HxStyle.primaryColor
            buttonText: [qsTr("continue edit"), qsTr("drop")]
            onAccepted: if (list.currentItem) list.currentItem.drop()
            onRejected: if (list.currentItem) list.currentItem.setActiveFocus()
            onVisibleChanged: if (!visible) Qt.callLater(function() { dropLoader.active = false })
        } }
    }
    Loader {
        id: deleteLoader
        objectName: "deleteLoader"
        active: false
        sourceComponent: Item { // a Loader holds items only
HxWarningDialog {
            objectName: "deleteDialog"
            minimumWidth: 560
            minimumHeight: 224
            maximumWidth: 560
            maximumHeight: 224
            width: 560
            height: 224
            visible: true
            titleText: qsTr("are you sure to delete the announcement")
            bodyText: qsTr("after delete,you can not revoke,please operate with caution")
            messageTextColor: HxStyle.primaryColor
            buttonText: [qsTr("cancel"), qsTr("confirm")]
            onAccepted: {
                if (list.currentItem)
                    HxChatKernel.deleteAnnouncementMessageInterface.slotSendMessage(
                        list.currentItem.myModelData.messageID)
                list.currentIndex = list.preCurrentIndex
            }
            onRejected: list.currentIndex = list.preCurrentIndex
            onVisibleChanged: if (!visible) Qt.callLater(function() { deleteLoader.active = false })
        } }
    }
    FileDialog {
        id: pictureDialog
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
