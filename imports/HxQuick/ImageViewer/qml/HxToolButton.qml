import QtQuick 2.12
import HxQuick.Controls 1.0

// The viewer's icon button: a tinted icon on a transparent ground, a tool tip
// while the mouse is over it; clicks count only while it is enabled.
Rectangle {
    id: root
    property bool isChecked: false
    property bool isEnabled: true
    property url buttonImage
    property string toolTipText
    property int buttonWidth: 30
    property int buttonHeight: 30
    property int imageWidth: buttonWidth - 5
    property int imageHeight: buttonWidth - 5
    readonly property alias containsMouse: mouse.containsMouse
    signal signalToolButtonClicked()

    width: buttonWidth
    height: buttonHeight
    color: "transparent"
    radius: 4

    HxColorIcon {
        id: icon
        anchors.centerIn: parent
        width: root.imageWidth
        height: root.imageHeight
        source: root.buttonImage
        color: !root.isEnabled ? "gray"
             : root.isChecked ? HxStyle.primaryColor
             : mouse.pressed ? Qt.lighter(HxStyle.primaryColor, 1.4) : "white"
        Behavior on color { HxColorAnimation {} }
    }

    HxToolTip {
        id: tip
        objectName: "toolTip"
        text: root.toolTipText
        font.pixelSize: 12
        font.family: HxStyle.cmsFontFamily
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onEntered: tip.visible = root.toolTipText !== ""
        onExited: tip.visible = false
        onClicked: {
            if (root.isEnabled)
                root.signalToolButtonClicked()
        }
    }
}
