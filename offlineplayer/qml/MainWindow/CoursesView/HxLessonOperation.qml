import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0

// The operation column: the progress, or the download, play, open and
// cancel buttons, by the lesson's download state. The column is its own
// hover area, so its buttons keep it hovered.
MouseArea {
    id: root
    hoverEnabled: true
    acceptedButtons: Qt.NoButton
    property var lesson
    property var page
    property bool document: false
    readonly property int dState: lesson ? lesson.downloadState : -1
    readonly property bool busy: dState === 1 || dState === 2

    Text {
        objectName: "lessonProgress"
        anchors.centerIn: parent
        visible: root.busy && !root.containsMouse
        text: root.dState === 1 ? qsTr("Wait") : (root.lesson ? root.lesson.progress : "") + "%"
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 14
        color: HxStyle.primaryColor
    }
    HxIconButton {
        id: action
        anchors.centerIn: parent
        width: 24
        height: 24
        visible: !root.busy && source != ""
        source: {
            switch (root.dState) {
            case 0:
            case 4:
                return "res/download.svg"
            case 3:
                return root.document ? "res/document-open.svg" : "res/play.svg"
            case 1:
            case 2:
                return ""
            default:
                console.warn("error statue!!!")
                return ""
            }
        }
        onClicked: {
            if (root.dState === 0 || root.dState === 4) {
                if (!HxKernel.isOnline())
                    root.page.warn(qsTr("Offline status, download after networking"))
                else
                    HxDownload.downloadFile(root.lesson)
            } else if (root.dState === 3 && root.document) {
                HxKernel.openUrl(HxKernel.localFileUrl(root.lesson.getFilePath(root.lesson.lessonId)))
            } else if (root.dState === 3) {
                var list = root.page.lessonInfo.getVideoPlaylistViaId(root.lesson.lessonId)
                if (list.length === 0)
                    root.page.warn(qsTr("video file not exist, please redownload it"))
                else
                    root.page.play(list)
            }
        }
        // Tips and the cancel button are made when they are wanted: a page
        // holds many rows, and each would carry them all the time.
        Loader {
            active: action.visible && action.containsMouse
            sourceComponent: HxToolTip {
                visible: true
                text: root.dState === 3 ? (root.document ? qsTr("Open") : qsTr("Play")) : qsTr("Download")
            }
        }
    }
    Loader {
        anchors.centerIn: parent
        active: root.busy && root.containsMouse
        sourceComponent: HxIconButton {
            id: cancel
            width: 24
            height: 24
            source: "res/cancel.svg"
            onClicked: HxDownload.cancelDownload(root.lesson.lessonId)
            HxToolTip {
                visible: cancel.containsMouse
                text: qsTr("Cancel")
            }
        }
    }
}
