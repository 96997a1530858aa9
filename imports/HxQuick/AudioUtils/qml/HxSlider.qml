import QtQuick 2.12
import QtQuick.Controls 2.12
import HxQuick.Controls 1.0

// A thin slider with its value shown as text beside it.
Item {
    id: root

    property alias value: slider.value
    property alias from: slider.from
    property alias to: slider.to
    property alias stepSize: slider.stepSize
    readonly property alias position: slider.position
    readonly property alias pressed: slider.pressed
    readonly property alias handle: handleItem
    property string showText

    signal moved

    width: 120
    height: 16
    implicitWidth: 120 + 8 + 20

    Slider {
        id: slider
        width: root.width
        height: root.height
        padding: 0
        from: 0
        to: 100
        onMoved: root.moved()

        background: Rectangle {
            x: slider.leftPadding
            y: (slider.height - height) / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: "#ebebeb"
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: slider.enabled ? HxStyle.primaryColor : "#bdbdbd"
            }
        }
        handle: Rectangle {
            id: handleItem
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: (slider.height - height) / 2
            width: 12
            height: 12
            radius: 6
            color: "#ffffff"
            border.color: slider.enabled ? HxStyle.primaryColor : "#bdbdbd"
        }
    }

    Text {
        anchors.left: slider.right
        anchors.leftMargin: 8
        anchors.verticalCenter: slider.verticalCenter
        width: 20
        font.pixelSize: 14
        font.family: HxStyle.cmsFontFamily
        color: HxStyle.primaryText
        text: root.showText
    }
}
