import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0

// The play list at the right edge, opened and closed by its tab.
Item {
    id: root
    property var videoList
    property bool opened: false
    width: opened ? 300 : 0
    Behavior on width { NumberAnimation { duration: 225; easing.type: Easing.OutCubic } }

    Rectangle {
        id: tab
        x: -width
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 32
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.5)
        HxColorIcon {
            anchors.centerIn: parent
            width: 14
            height: 14
            source: root.opened ? "res/list_close.svg" : "res/list_open.svg"
            color: tabMouse.containsMouse ? HxStyle.primaryColor : "#ffffff"
        }
        MouseArea {
            id: tabMouse
            objectName: "playListTab"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.opened = !root.opened
        }
        HxToolTip {
            visible: tabMouse.containsMouse
            delay: 0
            text: root.opened ? qsTr("Close Play List") : qsTr("Open Play List")
            x: root.opened ? -implicitWidth - 4 : tab.width + 4
            y: (tab.height - implicitHeight) / 2
        }
    }
    Rectangle {
        anchors.fill: parent
        clip: true
        color: Qt.rgba(HxStyle.primaryText.r, HxStyle.primaryText.g, HxStyle.primaryText.b, 0.7)
        ListView {
            id: list
            objectName: "playListView"
            width: 300
            height: parent.height
            model: root.videoList.playlistModel
            delegate: Item {
                width: 300
                height: 60
                readonly property bool current: index === root.videoList.currentIndex
                readonly property color tint: current ? HxStyle.primaryColor : "#AAAAAA"
                Text {
                    x: 16
                    width: (parent.width - 32) * 2 / 3
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: modelData.name
                    font.family: HxStyle.cmsFontFamily
                    font.pixelSize: 14
                    color: parent.tint
                    elide: Text.ElideRight
                }
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: HxKernel.getLocalTimeString(modelData.duration)
                    font.family: HxStyle.cmsFontFamily
                    font.pixelSize: 14
                    color: parent.tint
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: "#2A2E30"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.videoList.setCurrentPlayItem(index)
                }
            }
        }
    }
}
