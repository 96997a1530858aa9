import QtQuick 2.12
import QtQuick.Controls 2.12
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0
import HxQuick.LiveStream 1.0
import HxQuick.FieldEffect 1.0

// The sound board. The live core plays the sound: the dialog writes the
// sound's file URL into the field-effect replica and follows its status.
// Two status scales meet here: the replica's is the player's (HxAudioPlayer:
// Stopped 0, Paused 1, Playing 2), a cell's is the board's own (0 or 1).
HxDialog {
    id: root

    property int volume: 100
    property bool manualClicking: false
    readonly property int cellStopped: 0
    readonly property int cellPlaying: 1
    property alias manager: manager
    // A write to the replica reaches its own value only once the live core
    // echoes it; until then the replica still shows the old source.
    property bool clearPending: false

    title: qsTr("Field Effect")
    width: 430
    height: 225
    minimumWidth: 430
    maximumWidth: 430
    minimumHeight: 225
    maximumHeight: 225
    modality: Qt.NonModal

    // After a clear that is still on its way, play() would find no source
    // in the live core: the URL is written again instead.
    function startAudioPlay(url) {
        if (clearPending || HxFieldEffectReplica.source.toString() !== url.toString())
            HxFieldEffectReplica.source = url
        else
            HxFieldEffectReplica.play()
        clearPending = false
    }

    function stopAudioPlay() {
        console.log("......stop audio player")
        HxFieldEffectReplica.source = ""
        clearPending = HxFieldEffectReplica.source.toString() !== ""
        manager.stop()
    }

    function clickCell(row) {
        manualClicking = true
        var item = manager.fieldEffectModel.data(manager.fieldEffectModel.index(row, 0), 258)
        if (row !== manager.playIndex) {
            stopAudioPlay()
            manager.playIndex = row
            item.playStatus = cellPlaying
            startAudioPlay(manager.localFileUrl(item.soundUrl))
        } else if (HxFieldEffectReplica.status === HxAudioPlayer.Playing) {
            item.playStatus = cellStopped
            stopAudioPlay()
        } else {
            console.log("....is stop self  ", HxFieldEffectReplica.status)
        }
    }

    onVisibleChanged: if (visible) flick.forceActiveFocus()

    HxFieldEffectManager {
        id: manager
    }

    Connections {
        target: HxFieldEffectReplica
        function onSourceChanged() {
            if (HxFieldEffectReplica.source.toString() === "")
                root.clearPending = false
        }
    }

    Rectangle {
        id: splitLine
        width: parent.width
        height: 1
        color: HxStyle.alternateColor
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.leftMargin: 39
        anchors.topMargin: 21
        anchors.rightMargin: 37
        anchors.bottomMargin: 24
        flickableDirection: Flickable.VerticalFlick
        contentHeight: grid.height
        clip: true
        focus: true
        ScrollBar.vertical: ScrollBar {
            parent: flick.parent
            anchors.top: flick.top
            anchors.bottom: flick.bottom
            anchors.left: flick.right
        }
        Keys.onEscapePressed: root.close()

        Grid {
            id: grid
            columns: 4
            width: 350
            spacing: 10

            Repeater {
                model: manager.fieldEffectModel
                delegate: Rectangle {
                    id: cell
                    objectName: "cell" + indexData
                    readonly property bool playing: modelData.playStatus === root.cellPlaying
                    width: 80
                    height: 36
                    radius: 4
                    border.width: 1
                    border.color: HxStyle.alternateColor
                    color: playing ? HxStyle.primaryColor : HxStyle.textColor
                    Behavior on color {
                        HxColorAnimation {}
                    }

                    Text {
                        visible: !cell.playing
                        anchors.centerIn: parent
                        width: cell.width - 10
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        font.family: HxStyle.cmsFontFamily
                        color: HxStyle.accentBgColor
                        text: modelData.name
                    }

                    HxFieldEffectPlayingItem {
                        anchors.centerIn: parent
                        visible: cell.playing
                        animRuning: cell.playing
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.clickCell(indexData)
                    }

                    Connections {
                        target: HxFieldEffectReplica
                        function onStatusChanged() {
                            if (indexData !== manager.playIndex)
                                return
                            if (HxFieldEffectReplica.status === HxAudioPlayer.Stopped && !root.manualClicking)
                                root.stopAudioPlay()
                            root.manualClicking = false
                        }
                    }
                }
            }
        }
    }
}
