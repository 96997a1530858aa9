import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0

// One lesson: a video, a document or a web address, by its type. The row
// is its own hover area so that its buttons keep the hover.
MouseArea {
    id: root
    hoverEnabled: true
    cursorShape: isWeb ? Qt.PointingHandCursor : Qt.ArrowCursor
    onClicked: {
        if (!isWeb || lesson.downloadUrl === "")
            return
        HxKernel.openUrl(lesson.downloadUrl)
        lesson.uploadViewRecord()
    }
    property var lesson
    property bool last: false
    property var page
    readonly property string type: lesson ? lesson.type : ""
    readonly property bool isVideo: type === "0"
    readonly property bool isDocument: type === "1" || type === "6"
    readonly property bool isWeb: ["2", "3", "4", "5", "9"].indexOf(type) !== -1
    readonly property bool isPlayback: ["3", "5", "9"].indexOf(type) !== -1
    readonly property int state_: lesson ? lesson.downloadState : -1
    visible: isVideo || isDocument || isWeb
    height: visible ? 60 : 0

    Connections {
        target: HxDownload
        function onProgress(id, value) {
            if (root.lesson && id === root.lesson.lessonId && value !== root.lesson.progress)
                root.lesson.progress = value
        }
        function onUpdateDownloadState(id, dState) {
            if (root.lesson && id === root.lesson.lessonId)
                root.lesson.downloadState = dState
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#F5F5F5"
        opacity: root.containsMouse ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    // Dotted split line: 4 px dashes 2 px apart, one tiled picture rather
    // than an item per dash (a chapter can hold a thousand rows).
    Image {
        visible: !root.last
        x: 24
        width: Math.max(0, Math.floor((root.width - 48) / 6) * 6)
        height: 1
        anchors.bottom: parent.bottom
        source: "res/dash.svg"
        sourceSize: Qt.size(6, 1)
        fillMode: Image.TileHorizontally
        smooth: false
    }

    Row {
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: tag.implicitWidth + 10
            height: tag.implicitHeight + 4
            radius: 4
            border.color: "#dddddd"
            color: "transparent"
            Text {
                id: tag
                anchors.centerIn: parent
                text: root.isVideo ? qsTr("Video") : root.isDocument ? qsTr("Document")
                                   : root.isPlayback ? qsTr("playback") : qsTr("link")
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 10
                color: HxStyle.secondaryText
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: root.width - 360
            textFormat: Text.PlainText
            text: root.lesson ? root.lesson.name : ""
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 14
            color: HxStyle.primaryText
            elide: Text.ElideRight
        }
    }

    Rectangle {
        visible: root.isPlayback && root.containsMouse
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        width: badge.implicitWidth + 16
        height: 24
        radius: 5
        color: "#B6B6B6"
        opacity: 0.7
        Text {
            id: badge
            anchors.centerIn: parent
            text: root.lesson && root.lesson.downloadUrl !== "" ? qsTr("Watch playback") : qsTr("no playback")
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 12
            color: "#ffffff"
        }
    }

    Row {
        visible: root.isVideo || root.isDocument
        anchors.right: parent.right
        anchors.rightMargin: 24
        height: parent.height
        Text {
            visible: root.isVideo
            width: 110
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: root.lesson ? root.lesson.duration : ""
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 14
            color: HxStyle.secondaryText
        }
        HxLessonOperation {
            width: 110
            height: parent.height
            lesson: root.lesson
            page: root.page
            document: root.isDocument
        }
    }
}
