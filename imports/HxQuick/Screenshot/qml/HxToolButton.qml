import QtQuick 2.12
import HxQuick.Controls 1.0

// One button of the screenshot tool bar: a single-colour icon, optionally
// with a caption to its right, and a tool tip.
Rectangle {
    id: root

    property bool checked: false
    property string buttonText: ""
    property color buttonColor: "#b2b6bf"
    property url buttonImage
    property string toolTipText: ""
    property int imageWidth: 22
    property int imageHeight: 22
    property int buttonWidth: 22
    property int buttonHeight: 22
    readonly property alias containsMouse: mouseArea.containsMouse
    readonly property color shownColor: checked ? HxStyle.primaryColor
                                                : mouseArea.pressed ? Qt.lighter(HxStyle.primaryColor, 1.4)
                                                                    : buttonColor

    signal signalToolButtonClicked()

    color: "transparent"
    radius: 4
    width: buttonWidth + (buttonText !== "" ? caption.width : 0)
    height: buttonHeight

    HxColorIcon {
        id: icon
        x: (root.buttonWidth - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        width: root.imageWidth
        height: root.imageHeight
        source: root.buttonImage
        color: root.shownColor
        Behavior on color { HxColorAnimation {} }
    }

    Text {
        id: caption
        visible: root.buttonText !== ""
        x: root.buttonWidth
        anchors.verticalCenter: parent.verticalCenter
        width: implicitWidth + 10
        horizontalAlignment: Text.AlignHCenter
        text: root.buttonText
        font.pixelSize: 12
        font.family: HxStyle.cmsFontFamily
        color: root.shownColor
        Behavior on color { HxColorAnimation {} }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onEntered: toolTip.visible = root.toolTipText !== ""
        onExited: toolTip.visible = false
        onClicked: {
            toolTip.visible = false
            root.signalToolButtonClicked()
        }
        // Two quick clicks (two undos) are two clicks, not a double click.
        onDoubleClicked: root.signalToolButtonClicked()
    }

    HxToolTip {
        id: toolTip
        text: root.toolTipText
        font.pixelSize: 12
        font.family: HxStyle.cmsFontFamily
        visible: false
    }
}
