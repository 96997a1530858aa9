import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0

// The lessons of one chapter, grouped under their titles.
Item {
    id: root
    objectName: "catalogPage"
    property string courseId
    readonly property alias lessonInfo: info

    function warn(text) {
        warning.titleText = text
        warning.show()
    }
    function play(list) {
        HxKernel.playList = list
        HxKernel.callVideoPlayerWindow()
    }

    HxLessonInfo {
        id: info
    }
    onCourseIdChanged: if (courseId !== "") info.downloadLessonTitles(courseId)

    HxLessonPageHeader {
        id: header
        width: parent.width
        page: root
    }
    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.topMargin: header.height
        clip: true
        contentWidth: availableWidth
        Column {
            x: 24
            width: scroll.availableWidth - 48
            spacing: 16
            bottomPadding: 24
            Repeater {
                model: info.lessonTitlesModel
                HxShadowBox {
                    id: titleCard
                    readonly property var title: modelData
                    width: parent.width
                    height: 55 + (title.isOpen ? lessons.height + 1 : 0)
                    radius: 4
                    clip: true
                    Rectangle {
                        width: parent.width
                        height: 55
                        radius: 4
                        color: titleHover.containsMouse ? "#f5f5f5" : "#ffffff"
                        Text {
                            x: 24
                            width: parent.width - 48
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: titleCard.title.name
                            font.family: HxStyle.cmsFontFamily
                            font.pixelSize: 16
                            font.bold: true
                            color: HxStyle.primaryText
                            elide: Text.ElideRight
                        }
                        MouseArea {
                            id: titleHover
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: titleCard.title.isOpen = !titleCard.title.isOpen
                        }
                    }
                    Rectangle {
                        y: 55
                        width: parent.width
                        height: 1
                        color: "#dddddd"
                        visible: titleCard.title.isOpen
                    }
                    Column {
                        id: lessons
                        y: 56
                        width: parent.width
                        visible: titleCard.title.isOpen
                        Repeater {
                            id: lessonRows
                            model: titleCard.title.isOpen ? titleCard.title.lessonsModel : null
                            HxLessonItemDelegate {
                                width: lessons.width
                                lesson: modelData
                                last: index === lessonRows.count - 1
                                page: root
                            }
                        }
                    }
                }
            }
        }
    }
    HxWarningDialog {
        id: warning
        buttonText: ["", qsTr("I Know")]
    }
}
