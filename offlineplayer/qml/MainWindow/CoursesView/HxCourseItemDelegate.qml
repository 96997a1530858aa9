import QtQuick 2.12
import HxQuick.Controls 1.0

// One course: its name, and its chapters when opened.
HxShadowBox {
    id: root
    property var course
    property bool opened: false
    signal warning(string text)
    radius: 5
    elevation: hover.containsMouse ? 5 : 0
    height: 80 + (opened ? chapters.height + 10 : 0)
    clip: true

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    Rectangle {
        width: parent.width
        height: 8
        radius: 5
        color: "#59B2A8"
    }
    Item {
        id: header
        width: parent.width
        height: 80
        Text {
            x: 24
            width: parent.width - 160
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.course ? root.course.name : ""
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 16
            font.bold: true
            color: "#353C49"
            elide: Text.ElideRight
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                text: root.opened ? qsTr("Close") : qsTr("Open")
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 16
                color: "#59B2A8"
            }
            HxColorIcon {
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
                source: "res/spread.svg"
                color: "#59B2A8"
                rotation: root.opened ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 225 } }
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.opened = !root.opened
        }
    }
    Column {
        id: chapters
        y: 80
        width: parent.width
        visible: root.opened
        Repeater {
            model: root.opened && root.course ? root.course.courseModel : null
            HxCatalogItemDelegate {
                width: chapters.width
                node: modelData
                onWarning: root.warning(text)
            }
        }
    }
}
