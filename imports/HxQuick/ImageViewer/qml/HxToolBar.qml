import QtQuick 2.12
import HxQuick.Controls 1.0

// The viewer's tool bar: save | zoom in, ratio, zoom out, default size |
// left and right rotation.
Rectangle {
    id: root
    property int imageRatio: 100
    readonly property bool containsMouse: hover.containsMouse || saveButton.containsMouse
        || zoomInButton.containsMouse || zoomOutButton.containsMouse || defaultSizeButton.containsMouse
        || leftRotationButton.containsMouse || rightRotationButton.containsMouse
        || firstSeparatorArea.containsMouse || secondSeparatorArea.containsMouse
    signal signalOpenSaveDialog()
    signal signalZoomIn()
    signal signalZoomOut()
    signal signalDefaultSize()
    signal signalleftRotation()
    signal signalRightRotation()
    // Declared for the callers that expect it; nothing sends it.
    signal signalFullscreen()

    width: 460
    height: 60
    color: "black"
    radius: 10

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
    }

    Row {
        anchors.centerIn: parent
        spacing: 20

        HxToolButton {
            id: saveButton
            objectName: "saveButton"
            anchors.verticalCenter: parent.verticalCenter
            buttonImage: "../icons/toolbar/save.svg"
            toolTipText: qsTr("save")
            onSignalToolButtonClicked: root.signalOpenSaveDialog()
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 30
            color: "white"
            MouseArea { id: firstSeparatorArea; anchors.fill: parent; hoverEnabled: true }
        }
        HxToolButton {
            id: zoomInButton
            objectName: "zoomInButton"
            anchors.verticalCenter: parent.verticalCenter
            buttonImage: "../icons/toolbar/zoomin.svg"
            toolTipText: qsTr("zoom in")
            onSignalToolButtonClicked: root.signalZoomIn()
        }
        Text {
            objectName: "ratioText"
            anchors.verticalCenter: parent.verticalCenter
            width: 50
            horizontalAlignment: Text.AlignHCenter
            text: root.imageRatio + "%"
            color: "white"
            font.pixelSize: 16
            font.family: HxStyle.cmsFontFamily
        }
        HxToolButton {
            id: zoomOutButton
            objectName: "zoomOutButton"
            anchors.verticalCenter: parent.verticalCenter
            buttonImage: "../icons/toolbar/zoomout.svg"
            toolTipText: qsTr("zoom out")
            onSignalToolButtonClicked: root.signalZoomOut()
        }
        HxToolButton {
            id: defaultSizeButton
            objectName: "defaultSizeButton"
            anchors.verticalCenter: parent.verticalCenter
            buttonImage: "../icons/toolbar/defaultsize.svg"
            toolTipText: qsTr("default size")
            onSignalToolButtonClicked: root.signalDefaultSize()
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 30
            color: "#e6e6e6"
            MouseArea { id: secondSeparatorArea; anchors.fill: parent; hoverEnabled: true }
        }
        HxToolButton {
            id: leftRotationButton
            objectName: "leftRotationButton"
            anchors.verticalCenter: parent.verticalCenter
            buttonImage: "../icons/toolbar/leftrotation.svg"
            toolTipText: qsTr("left rotation")
            onSignalToolButtonClicked: root.signalleftRotation()
        }
        HxToolButton {
            id: rightRotationButton
            objectName: "rightRotationButton"
            anchors.verticalCenter: parent.verticalCenter
            buttonImage: "../icons/toolbar/rightrotation.svg"
            toolTipText: qsTr("right rotation")
            onSignalToolButtonClicked: root.signalRightRotation()
        }
    }
}
