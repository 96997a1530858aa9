import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// An icon button of the chat tool bars, with its tool tip.
Rectangle {
    id: root
    property bool checked: false
    property string buttonImage: ""
    property string toolTipText: ""
    property int imageWidth: 16
    property int imageHeight: 16
    property int buttonWidth: 20
    property int buttonHeight: 20
    readonly property bool containsMouse: mouse.containsMouse
    signal signalToolButtonClicked()

    width: buttonWidth
    height: buttonHeight
    radius: 4
    color: "transparent"

    HxColorIcon {
        anchors.centerIn: parent
        width: root.imageWidth
        height: root.imageHeight
        source: root.buttonImage
        imageItem.sourceSize: Qt.size(root.imageWidth, root.imageHeight)
        color: root.checked ? HxStyle.primaryColor
                            : mouse.pressed ? Qt.lighter(HxStyle.primaryColor, 1.4) : HxStyle.secondaryText
        Behavior on color { HxColorAnimation {} }
    }
    HxToolTip {
        id: tip
        text: root.toolTipText
        font.pixelSize: 12
        font.family: HxStyle.cmsFontFamily
        visible: mouse.containsMouse && root.toolTipText !== ""
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            tip.hide()
            root.signalToolButtonClicked()
        }
    }
}
