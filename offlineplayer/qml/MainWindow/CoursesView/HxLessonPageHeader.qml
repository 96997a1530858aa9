import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0

// Back, play all, and download or cancel all.
Item {
    id: root
    property var page
    // Follows the download list: cancel mode while anything is queued or
    // running (hasDownloadTash() answers whether the list is idle).
    property bool cancelMode: !HxDownload.hasDownloadTash()
    height: 80

    Connections {
        target: HxDownload
        function onBeginDownlaod() { root.cancelMode = true }
        function onEndAllDownlaod() { root.cancelMode = false }
    }
    Timer {
        id: guard
        interval: 500
    }

    HxStrokedButton {
        x: 24
        y: 20
        height: 40
        text: qsTr("< Go Back")
        onClicked: {
            var item = root.parent
            while (item && item.goBack === undefined)
                item = item.parent
            if (item)
                item.goBack()
        }
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: 20
        spacing: 16
        HxStrokedButton {
            objectName: "playAllButton"
            height: 40
            text: qsTr("Play All")
            onClicked: {
                var list = root.page.lessonInfo.getVideoPlaylist()
                if (list.length === 0)
                    root.page.warn(qsTr("play list is empty, please download file"))
                else
                    root.page.play(list)
            }
        }
        HxRaisedButton {
            objectName: "downloadAllButton"
            height: 40
            text: root.cancelMode ? qsTr("Cancel All") : qsTr("Download All")
            onClicked: {
                if (guard.running)
                    return
                if (root.cancelMode) {
                    HxDownload.cancelAllDownloadOperation()
                } else {
                    var list = root.page.lessonInfo.getListToBeDownloaded()
                    if (list.length === 0)
                        root.page.warn(qsTr("There are no videos to download in the list"))
                    else
                        HxDownload.downloadVideoFiles(list)
                }
                guard.start()
            }
        }
    }
}
