import QtQuick 2.12
import QtQuick.Window 2.5
import QtMultimedia 5.8
import HxQuick.Controls 1.0
import HxQuick.LiveStream 1.0
import HxQuick.OfflinePlayer 1.0

// Plays the kernel's play list, each lesson from where it was left.
Window {
    id: root
    objectName: "playerWindow"
    flags: Qt.Window | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    width: 1280
    height: 720
    minimumWidth: 640
    minimumHeight: 360
    color: "#000000"
    title: videoList.currentItem ? videoList.currentItem.name : ""
    property bool closingDown: false

    function togglePlay() {
        if (player.status === 0 || player.status === 1)
            player.play()
        else
            player.pause()
    }

    HxPlayerVideoList {
        id: videoList
        onCurrentItemChanged: {
            if (!currentItem)
                return
            player.source = HxKernel.localFileUrl(currentItem.url)
        }
        onUploadRecordFinished: {
            player.stop()
            HxKernel.closeVideoPlayerWindow()
        }
    }
    HxVideoPlayer {
        id: player
        objectName: "player"
        volume: 100
        onSourceChanged: {
            console.log("______the video source is:   " + source)
            if (source.toString() !== "" && status !== 2)
                resume.restart()
        }
        // A player that let its file go reports 0, which is not where the
        // learner is: only a player that holds its file tells the list.
        onPositionChanged: {
            if (status !== 0)
                videoList.updatePostion(position)
        }
        // Stopped with the current lesson still its source, the player came to
        // the end of the file: the lesson was watched to its end. (A change
        // of lesson stops it only after the list moved on.)
        onStatusChanged: {
            if (status !== 0 || root.closingDown || !videoList.currentItem || duration <= 0)
                return
            if (source.toString() === HxKernel.localFileUrl(videoList.currentItem.url).toString())
                videoList.updatePostion(duration)
        }
    }
    // The player needs a moment with a new file before it takes a seek.
    Timer {
        id: resume
        interval: 500
        onTriggered: {
            player.play()
            var item = videoList.currentItem
            if (!item)
                return
            // A lesson watched to its end plays again from its start.
            var length = player.duration > 0 ? player.duration : item.duration
            player.seek(length > 0 && item.postion >= Math.floor(length) ? 0 : item.postion)
        }
    }
    Component.onCompleted: videoList.getListModelData(HxKernel.playList)
    onClosing: {
        close.accepted = false
        if (closingDown)
            return
        closingDown = true
        videoList.closePlayer()
    }

    HxFramelessHelper {
        id: helper
        window: root
        titleBarHeight: HxStyle.titleBarHeight
    }

    Item {
        id: content
        anchors.fill: parent
        focus: true
        Keys.onReleased: {
            if (event.key === Qt.Key_Space && !event.isAutoRepeat) {
                root.togglePlay()
                event.accepted = true
            }
        }

        // The window's own black shows around the picture: a black
        // rectangle here would be painted again under every frame.
        Item {
            id: videoArea
            y: titleBar.height
            width: parent.width
            height: parent.height - titleBar.height - panel.height
            VideoOutput {
                anchors.fill: parent
                source: player
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (listView.opened)
                        listView.opened = false
                }
                onDoubleClicked: root.togglePlay()
            }
        }
        HxPlayerOperationPanel {
            id: panel
            anchors.bottom: parent.bottom
            width: parent.width
            player: player
            videoList: videoList
            onTogglePlay: root.togglePlay()
        }
        HxPlayerVideoListView {
            id: listView
            anchors.right: parent.right
            y: videoArea.y
            height: videoArea.height
            videoList: videoList
        }
    }

    HxWindowTitleBar {
        id: titleBar
        helper: helper
        color: "#2E2E36"
        Row {
            x: 16
            height: parent.height
            spacing: 8
            Image {
                width: 24
                height: 24
                sourceSize: Qt.size(24, 24)
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/Controls/logo.svg"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: root.width - 240
                textFormat: Text.PlainText
                text: root.title
                color: "#ffffff"
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 14
                elide: Text.ElideRight
            }
        }
        HxWindowButtonBox {
            anchors.right: parent.right
            window: root
            helper: helper
            buttonColor: "#ffffff"
        }
    }
}
