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
    readonly property alias listView: list
    // Whether the list shows its first row.
    function shownRows() {
        return list.count > 0 && list.itemAtIndex(0) !== null
    }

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
    // The list shows the titles and the lessons of the open ones as rows of
    // one model (HxLessonInfo's, which fills it a step at a time); only the
    // rows in sight exist as items, so a chapter of a thousand lessons shows
    // its first title at once.
    readonly property bool busy: info.loading

    ListView {
        id: list
        objectName: "lessonList"
        anchors.fill: parent
        anchors.topMargin: header.height
        clip: true
        model: info.lessonRowsModel
        cacheBuffer: 240
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        footer: Item { height: 24 }
        delegate: Loader {
            id: rowLoader
            x: 24
            width: list.width - 48
            readonly property var title: model.title
            readonly property var lesson: model.lesson
            readonly property bool last: model.last
            readonly property bool first: index === 0
            sourceComponent: model.kind === "title" ? titleRow : lessonRow

            Component {
                id: titleRow
                // The head of a title's card; its rows follow below it.
                Item {
                    height: (rowLoader.first ? 0 : 16) + 55 + (rowLoader.title.isOpen ? 1 : 0)
                    Rectangle {
                        y: rowLoader.first ? 0 : 16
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
                            text: rowLoader.title.name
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
                            onClicked: rowLoader.title.isOpen = !rowLoader.title.isOpen
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: "#dddddd"
                        visible: rowLoader.title.isOpen
                    }
                }
            }
            Component {
                id: lessonRow
                Rectangle {
                    height: lessonItem.height
                    color: "#ffffff"
                    radius: rowLoader.last ? 4 : 0
                    HxLessonItemDelegate {
                        id: lessonItem
                        width: parent.width
                        lesson: rowLoader.lesson
                        last: rowLoader.last
                        page: root
                    }
                }
            }
        }
    }
    BusyIndicator {
        objectName: "lessonsBusy"
        anchors.centerIn: list
        running: root.busy
        visible: running
    }
    HxWarningDialog {
        id: warning
        buttonText: ["", qsTr("I Know")]
    }
}
