import QtQuick 2.12
import HxQuick.Controls 1.0
import QtQuick.Layouts 1.12
import HxQuick.Timer 1.0

// The teacher's floating countdown and stopwatch. The set-up panel picks the
// mode and the countdown length; while the clock runs the panel gives way to
// the running view. Hiding the item stops the clock and resets the panel.
Item {
    id: root
    property int itemWidth: 270
    property int panelHeihght: 204
    property int startingHeihght: 90
    readonly property bool displayView: visible && HxTimerManager.playStatus !== HxTimerManager.Stopped
    property alias draggableWidth: draggable.draggableWidth
    property alias draggableHeight: draggable.draggableHeight
    property var redTimes: ["00:10", "00:09", "00:08", "00:07", "00:06", "00:05", "00:04", "00:03",
                            "00:02", "00:01", "00:00"]
    property bool displayRealTime: true
    property Component valueComponet: runningView
    readonly property bool countdownMode: HxTimerManager.timerType === HxTimerManager.Countdown
    readonly property Item panel: panelLoader.item && !root.displayView ? panelLoader.item : null

    visible: false
    width: itemWidth
    height: column.height

    onVisibleChanged: {
        if (visible)
            return
        if (panel)
            panel.restoreDefaults()
        HxTimerManager.stop()
        HxTimerManager.timerType = HxTimerManager.Countdown
    }

    HxDraggable {
        id: draggable
        anchors.fill: parent
        minimumWidth: root.width
        maximumWidth: root.width
        minimumHeight: root.height
        maximumHeight: root.height
    }

    Column {
        id: column
        width: root.width
        spacing: 10
        Loader {
            id: panelLoader
            objectName: "panelLoader"
            sourceComponent: root.displayView ? root.valueComponet : setupPanel
        }
        Loader {
            id: buttonLoader
            objectName: "buttonLoader"
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: HxTimerManager.playStatus === HxTimerManager.Stopped ? stoppedButtons : runningButtons
        }
    }

    Component {
        id: setupPanel
        Rectangle {
            id: panelRoot
            objectName: "setupPanel"
            readonly property string countdownValue: "" + minuteTens.value + minuteUnits.value + ":"
                                                      + secondTens.value + secondUnits.value
            readonly property string stopwatchValue: stopwatchText.text
            function restoreDefaults() {
                minuteTens.value = 0
                minuteUnits.value = 2
                secondTens.value = 0
                secondUnits.value = 0
            }
            width: root.itemWidth
            height: root.panelHeihght
            color: HxStyle.textColor
            opacity: HxTimerManager.playStatus === HxTimerManager.Stopped ? 1 : 0
            Behavior on opacity { HxValueAnimation {} }

            HxShadowBox {
                anchors.fill: parent
                z: -1
                color: "#ffffff"
                elevation: 2
            }

            Rectangle {
                id: modeTab
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24
                width: 160
                height: 28
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: HxStyle.primaryColor
                Row {
                    anchors.fill: parent
                    anchors.margins: 1
                    Repeater {
                        model: [
                            { type: HxTimerManager.Countdown, text: qsTr("Countdown"), name: "countdownTab" },
                            { type: HxTimerManager.Timer, text: qsTr("Timer"), name: "timerTab" }
                        ]
                        delegate: Item {
                            objectName: modelData.name
                            readonly property bool selected: HxTimerManager.timerType === modelData.type
                            width: modeTab.width / 2 - 1
                            height: modeTab.height - 2
                            Image {
                                anchors.fill: parent
                                source: parent.selected ? "qrc:/HxQuick/Timer/1.0/res/activeBg.png"
                                                        : "qrc:/HxQuick/Timer/1.0/res/notActive.png"
                                mirror: HxTimerManager.timerType === HxTimerManager.Timer
                            }
                            Text {
                                anchors.centerIn: parent
                                text: modelData.text
                                font.pixelSize: 14
                                font.family: HxStyle.cmsFontFamily
                                color: parent.selected ? HxStyle.textColor : HxStyle.primaryColor
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: HxTimerManager.timerType = modelData.type
                            }
                        }
                    }
                }
            }

            StackLayout {
                anchors { top: modeTab.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
                currentIndex: root.countdownMode ? 0 : 1
                Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        HxDigitalSelectionItem { id: minuteTens; objectName: "minuteTens"; maxValue: 5 }
                        HxDigitalSelectionItem { id: minuteUnits; objectName: "minuteUnits"; value: 2 }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr(":")
                            font.bold: true
                            font.pixelSize: 34
                            font.family: HxStyle.cmsFontFamily
                            color: HxStyle.accentBgColor
                        }
                        HxDigitalSelectionItem { id: secondTens; objectName: "secondTens"; maxValue: 5 }
                        HxDigitalSelectionItem { id: secondUnits; objectName: "secondUnits" }
                    }
                }
                Item {
                    Text {
                        id: stopwatchText
                        anchors.centerIn: parent
                        text: qsTr("00:00")
                        font.bold: true
                        font.pixelSize: 34
                        font.letterSpacing: 6
                        font.family: HxStyle.cmsFontFamily
                        color: HxStyle.accentBgColor
                    }
                }
            }
        }
    }

    Component {
        id: runningView
        Rectangle {
            objectName: "runningView"
            width: root.itemWidth
            height: root.startingHeihght
            color: HxStyle.textColor
            HxShadowBox {
                anchors.fill: parent
                z: -1
                color: HxStyle.textColor
                elevation: 2
            }
            Text {
                objectName: "realTimeText"
                anchors.centerIn: parent
                visible: root.displayRealTime
                text: HxTimerManager.realTime
                font.bold: true
                font.pixelSize: 34
                font.letterSpacing: 6
                font.family: HxStyle.cmsFontFamily
                color: root.countdownMode && root.redTimes.indexOf(text) >= 0 ? HxStyle.primaryColor
                                                                              : HxStyle.accentBgColor
            }
        }
    }

    Component {
        id: stoppedButtons
        Row {
            spacing: 10
            HxRaisedButton {
                objectName: "startButton"
                width: 80
                height: 40
                text: qsTr("Start")
                enabled: !root.countdownMode || !root.panel || root.panel.countdownValue !== "00:00"
                onClicked: {
                    if (!root.panel)
                        return
                    if (root.countdownMode)
                        HxTimerManager.countDownValue = root.panel.countdownValue
                    else
                        HxTimerManager.timerValue = root.panel.stopwatchValue
                }
            }
            Rectangle {
                width: 80
                height: 40
                radius: 4
                color: HxStyle.textColor
                HxStrokedButton {
                    objectName: "closeButton"
                    width: 80
                    height: 40
                    text: qsTr("Close")
                    onClicked: root.visible = false
                }
            }
        }
    }

    Component {
        id: runningButtons
        Row {
            spacing: 10
            HxRaisedButton {
                objectName: "resetButton"
                width: 80
                height: 40
                text: qsTr("Reset")
                onClicked: {
                    if (root.panel)
                        root.panel.restoreDefaults()
                    HxTimerManager.stop()
                }
            }
            HxRaisedButton {
                objectName: "pauseButton"
                readonly property bool playing: HxTimerManager.playStatus === HxTimerManager.Playing
                width: 80
                height: 40
                text: playing ? qsTr("Pause") : qsTr("Start")
                enabled: !(root.countdownMode && HxTimerManager.realTime === "00:00")
                onClicked: {
                    if (playing)
                        HxTimerManager.paused()
                    else
                        HxTimerManager.start()
                }
            }
            HxRaisedButton {
                objectName: "closeButton"
                width: 80
                height: 40
                text: qsTr("Close")
                onClicked: root.visible = false
            }
        }
    }
}
