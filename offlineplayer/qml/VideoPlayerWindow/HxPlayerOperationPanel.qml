import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0

// The strip under the picture: previous, play, next, time, speed, volume
// and, across its top edge, the seek bar.
Rectangle {
    id: root
    property var player
    property var videoList
    signal togglePlay()
    height: HxStyle.titleBarHeight
    color: "#2E2E36"
    readonly property bool several: videoList.count > 1

    HxPlayerSeekBar {
        objectName: "seekBar"
        y: -5
        width: parent.width
        player: root.player
        z: 2
    }

    Row {
        x: 20
        height: parent.height
        spacing: 15
        HxIconButton {
            objectName: "previousButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            normalColor: "#ffffff"
            disabledColor: "#666670"
            source: "res/previous.svg"
            enabled: root.several && root.videoList.currentIndex > 0
            onClicked: root.videoList.setCurrentPlayItem(root.videoList.currentIndex - 1)
        }
        HxIconButton {
            objectName: "playButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            normalColor: "#ffffff"
            source: root.player.status === 2 ? "res/pause.svg" : "res/play.svg"
            onClicked: root.togglePlay()
        }
        HxIconButton {
            objectName: "nextButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            normalColor: "#ffffff"
            disabledColor: "#666670"
            source: "res/next.svg"
            enabled: root.several && root.videoList.currentIndex < root.videoList.count - 1
            onClicked: root.videoList.setCurrentPlayItem(root.videoList.currentIndex + 1)
        }
        Text {
            id: timeText
            objectName: "timeText"
            anchors.verticalCenter: parent.verticalCenter
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 14
            color: "#AAAAAA"
            text: HxKernel.getLocalTimeString(0) + "/" + HxKernel.getLocalTimeString(0)
            // The text only changes with the whole seconds: asking the kernel
            // for it at every frame's position would be wasted work.
            property int shownPosition: -1
            property int shownDuration: -1
            Connections {
                target: root.player
                function onPositionChanged() {
                    var position = Math.floor(root.player.position)
                    var duration = Math.floor(root.player.duration)
                    if (position === timeText.shownPosition && duration === timeText.shownDuration)
                        return
                    timeText.shownPosition = position
                    timeText.shownDuration = duration
                    timeText.text = HxKernel.getLocalTimeString(position) + "/" + HxKernel.getLocalTimeString(duration)
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 20
        height: parent.height
        spacing: 15
        Rectangle {
            id: pill
            objectName: "speedPill"
            anchors.verticalCenter: parent.verticalCenter
            width: 50
            height: 20
            radius: 10
            color: "#000000"
            property string rateText: "1.0x"
            Text {
                anchors.centerIn: parent
                text: pill.rateText
                color: "#ffffff"
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 12
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: ratePopup.open()
            }
            Popup {
                id: ratePopup
                width: 50
                height: 150
                padding: 0
                y: -height - 10
                background: Rectangle { color: "#ffffff" }
                Column {
                    Repeater {
                        model: ["1.00x", "1.25x", "1.50x", "1.75x", "2.00x"]
                        HxPlayerRateItem {
                            text: modelData
                            onClicked: {
                                root.player.speed = index + 1
                                pill.rateText = modelData
                                ratePopup.close()
                            }
                        }
                    }
                }
            }
        }
        HxIconButton {
            id: volumeButton
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            normalColor: "#ffffff"
            source: "res/volume.svg"
            onClicked: volumePopup.open()
            Popup {
                id: volumePopup
                width: 20
                height: 120
                padding: 0
                y: -125
                background: Rectangle { color: "#2E2E36"; radius: 4 }
                Slider {
                    id: volumeSlider
                    anchors.fill: parent
                    orientation: Qt.Vertical
                    from: 0
                    to: 100
                    value: 100
                    padding: 6
                    onMoved: root.player.volume = value
                    handle: Rectangle {
                        x: volumeSlider.leftPadding + (volumeSlider.availableWidth - width) / 2
                        y: volumeSlider.topPadding + volumeSlider.visualPosition
                           * (volumeSlider.availableHeight - height)
                        width: 10
                        height: 10
                        radius: 5
                        color: HxStyle.primaryColor
                    }
                }
            }
        }
    }
}
