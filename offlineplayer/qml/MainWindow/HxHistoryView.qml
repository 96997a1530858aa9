import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0

// The learning records, newest first; a click resumes the lesson.
Item {
    id: root
    property string invalidLessonId

    HxLearnRecordList {
        id: records
    }
    onVisibleChanged: if (visible) records.getListModelData()
    Component.onCompleted: if (visible) records.getListModelData()

    Text {
        anchors.centerIn: parent
        visible: list.count === 0
        text: qsTr("Record list is empty")
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 16
        color: HxStyle.secondaryText
    }

    ListView {
        id: list
        objectName: "historyList"
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        clip: true
        model: records.recordModel
        ScrollBar.vertical: ScrollBar {}
        delegate: HxShadowBox {
            width: list.width
            height: 120
            radius: 4
            elevation: mouse.containsMouse ? 4 : 1
            Column {
                x: 24
                width: parent.width - 48
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: modelData.name
                    font.family: HxStyle.cmsFontFamily
                    font.pixelSize: 16
                    color: HxStyle.primaryText
                    elide: Text.ElideRight
                }
                Repeater {
                    model: [modelData.catalogPath, modelData.coursePath]
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: modelData
                        font.family: HxStyle.cmsFontFamily
                        font.pixelSize: 14
                        color: HxStyle.secondaryText
                        elide: Text.ElideRight
                    }
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: HxKernel.getLocalTimeString(modelData.postion) + "/"
                          + HxKernel.getLocalTimeString(modelData.duration) + "    " + qsTr("Study Time ")
                          + HxKernel.getLocalDate(modelData.lastTime)
                    font.family: HxStyle.cmsFontFamily
                    font.pixelSize: 14
                    color: HxStyle.secondaryText
                }
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    var keys = records.getKeys(modelData.lessonId)
                    if (keys.length === 0) {
                        root.invalidLessonId = modelData.lessonId
                        missing.show()
                        return
                    }
                    HxKernel.playList = keys
                    HxKernel.callVideoPlayerWindow()
                }
            }
            HxToolTip {
                visible: mouse.containsMouse
                text: qsTr("Click Continue learning")
            }
        }
    }

    HxWarningDialog {
        id: missing
        titleText: qsTr("video file not exist, please redownload it")
        buttonText: ["", qsTr("I Know")]
        onVisibleChanged: {
            if (!visible && root.invalidLessonId !== "") {
                records.removeInvalidItem(root.invalidLessonId)
                root.invalidLessonId = ""
            }
        }
    }
}
