import QtQuick 2.12
import HxQuick.Controls 1.0

// The lower part of a check window: the device under test, the volume with
// its low-volume tip, and the level bars.
Item {
    id: root

    property string label
    property string emptyText
    property var devices: []
    property int current: 0
    property bool comboEnabled: true
    property real volume: 1.0
    property int level: 0

    signal chosen(int index)
    signal volumeMoved(real value)

    Row {
        id: deviceRow
        spacing: 10
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 90
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.primaryText
            text: root.label
        }
        HxComboBox {
            objectName: "deviceCombo"
            width: 250
            height: 30
            enabled: root.comboEnabled
            model: root.devices
            currentIndex: root.current
            displayText: root.devices.length > 0 ? currentText : root.emptyText
            onActivated: root.chosen(index)
        }
    }

    Row {
        id: volumeRow
        y: deviceRow.height + 12
        spacing: 10
        Text {
            width: 90
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.primaryText
            text: qsTr("volume :")
        }
        HxSlider {
            id: slider
            anchors.verticalCenter: parent.verticalCenter
            from: 0
            to: 1
            value: root.volume
            showText: Math.round(value * 100) + "%"
            onMoved: root.volumeMoved(value)
        }
    }

    HxVolumeTipItem {
        visible: slider.position <= 0.2
        x: volumeRow.x + 100 + slider.position * slider.width - 10
        y: volumeRow.y - height - 2
        tipPos: "leftBottom"
        showText: qsTr("Volume is low,please adjust")
    }

    Row {
        y: volumeRow.y + 28
        spacing: 10
        Text {
            width: 90
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.primaryText
            text: qsTr("volume wave :")
        }
        HxLevelBars {
            anchors.verticalCenter: parent.verticalCenter
            barWidth: 200
            level: root.level
        }
    }
}
