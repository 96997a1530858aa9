import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import "Pickers"

// A tool of the tool bar; with a property object, hovering opens its pickers.
Item {
    id: root
    width: 32
    height: 32
    property bool checked: true
    property url source
    property color defaultColor: "#ffffff"
    property var properties: null
    property var activeSelector: null
    property int propertiesType: 0
    property alias popup: popup
    signal clicked()
    signal hovered(var selector)

    onActiveSelectorChanged: {
        if (activeSelector !== popup)
            popup.close()
    }

    HxColorIcon {
        anchors.centerIn: parent
        width: 20
        height: 20
        source: root.source
        color: root.checked ? HxStyle.primaryColor
             : mouse.pressed ? Qt.darker(HxStyle.primaryColor)
             : mouse.containsMouse ? Qt.lighter(HxStyle.primaryColor) : root.defaultColor
        Behavior on color { HxColorAnimation {} }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
        onEntered: {
            if (!root.properties) {
                root.hovered(null)
                return
            }
            closeTimer.stop()
            popup.open()
            root.hovered(popup)
        }
        onExited: {
            if (root.properties)
                closeTimer.restart()
            else
                root.hovered(null)
        }
    }
    Timer {
        id: closeTimer
        objectName: "closeTimer"
        interval: 375
        onTriggered: popup.close()
    }
    Popup {
        id: popup
        x: (root.width - width) / 2
        y: root.height + 10
        width: root.propertiesType === 2 ? 88 : 222
        height: 32
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            color: "#99000000"
            radius: 3
            Rectangle {
                width: 10
                height: 10
                rotation: 45
                color: parent.color
                anchors.horizontalCenter: parent.horizontalCenter
                y: -5
            }
        }
        contentItem: MouseArea {
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
            onEntered: closeTimer.stop()
            onExited: closeTimer.restart()

            HxWhiteboardWidthPicker {
                objectName: "widthPicker"
                visible: root.propertiesType !== 1
                anchors.left: parent.left
                anchors.leftMargin: 5
                anchors.verticalCenter: parent.verticalCenter
                pickerWidth: root.properties ? root.properties.width : 2
                onClicked: root.clicked()
                onPickerWidthChanged: if (root.properties) root.properties.width = pickerWidth
            }
            HxWhiteboardFontSizePicker {
                objectName: "fontSizePicker"
                visible: root.propertiesType === 1
                anchors.left: parent.left
                anchors.leftMargin: 5
                anchors.verticalCenter: parent.verticalCenter
                pickerFontSize: root.properties ? root.properties.width : 8
                onClicked: root.clicked()
                onPickerFontSizeChanged: if (root.properties) root.properties.width = pickerFontSize
            }
            HxWhiteboardColorPicker {
                objectName: "colorPicker"
                visible: root.propertiesType !== 2
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                pickerColor: root.properties ? root.properties.color : "#f44336"
                onClicked: root.clicked()
                onPickerColorChanged: if (root.properties) root.properties.color = pickerColor
            }
        }
    }
}
