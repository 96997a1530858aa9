import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0
import HxQuick.LiveStream 1.0

// The bar of the audio file played into the lesson.
Rectangle {
    id: root
    objectName: "HxLiveAudioPlayer"
    readonly property string source: String(HxAudioPlayerReplica.source)
    visible: source !== ""
    width: 400
    height: 24
    radius: 4
    color: "#b2b6bf"

    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function timeText(seconds) {
        var s = Math.max(0, Math.floor(seconds))
        return twoDigits(Math.floor(s / 60)) + ":" + twoDigits(s % 60)
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 4
        spacing: 2
        HxLiveFooterButton {
            height: 24
            iconSize: 14
            icon: HxAudioPlayerReplica.status === HxAudioPlayer.Playing ? "res/audioplayer_pause.svg"
                                                                        : "res/audioplayer_play.svg"
            onClicked: {
                if (HxAudioPlayerReplica.status === HxAudioPlayer.Stopped)
                    HxAudioPlayerReplica.play()
                else
                    HxAudioPlayerReplica.pause()
            }
        }
        HxLiveFooterButton {
            height: 24
            iconSize: 14
            icon: "res/audioplayer_stop.svg"
            onClicked: HxAudioPlayerReplica.stop()
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.timeText(HxAudioPlayerReplica.position) + "/" + root.timeText(HxAudioPlayerReplica.duration)
            font.pixelSize: 12
            color: "#ffffff"
        }
        Text {
            id: fileName
            anchors.verticalCenter: parent.verticalCenter
            width: root.width - 250
            text: root.source.substring(root.source.lastIndexOf("/") + 1)
            elide: Text.ElideMiddle
            font.pixelSize: 12
            color: "#ffffff"
            MouseArea {
                id: nameArea
                anchors.fill: parent
                hoverEnabled: true
            }
            HxToolTip {
                visible: nameArea.containsMouse
                text: fileName.text
            }
        }
        HxLiveFooterButton {
            id: volumeButton
            height: 24
            iconSize: 14
            icon: "res/audioplayer_volume.svg"
            onClicked: volumePopup.opened ? volumePopup.close() : volumePopup.open()
            Popup {
                id: volumePopup
                y: -height - 4
                width: 40
                height: 140
                Slider {
                    anchors.fill: parent
                    orientation: Qt.Vertical
                    from: 0
                    to: 100
                    value: 100
                    onMoved: HxAudioPlayerReplica.volume = value
                }
            }
        }
        HxLiveFooterButton {
            height: 24
            iconSize: 14
            icon: "res/audioplayer_close.svg"
            onClicked: HxAudioPlayerReplica.source = ""
        }
    }
}
