import QtQuick 2.12
import HxQuick.Controls 1.0

// The screenshot tool bar: the drawing tools, undo, save, cancel and done,
// and below them, once a tool is chosen, the pen widths and colours.
Rectangle {
    id: root

    property bool colorPickerVisible: false
    property int currentTool: 0
    property int currentWidth: 0
    property int currentColor: 0

    signal signalUndo()
    signal signalSave()
    signal signalNo()
    signal signalYes()
    signal signalPenType(int index)
    signal signalPenWidth(int index)
    signal signalPenColor(int index)

    color: "transparent"
    width: 430
    height: colorPickerVisible ? 90 : 44

    // Nothing under the tool bar gets the mouse.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
    }

    ListModel {
        id: tools
        ListElement { tip: QT_TR_NOOP("rectangle"); image: "qrc:/HxQuick/Screenshot/1.0/icons/rectangle.svg" }
        ListElement { tip: QT_TR_NOOP("ellipse"); image: "qrc:/HxQuick/Screenshot/1.0/icons/ellipse.svg" }
        ListElement { tip: QT_TR_NOOP("arrow"); image: "qrc:/HxQuick/Screenshot/1.0/icons/arrow.svg" }
        ListElement { tip: QT_TR_NOOP("pen"); image: "qrc:/HxQuick/Screenshot/1.0/icons/pen.svg" }
        ListElement { tip: QT_TR_NOOP("text"); image: "qrc:/HxQuick/Screenshot/1.0/icons/text.svg" }
    }

    Rectangle {
        id: controlRow
        objectName: "controlRow"
        width: parent.width
        height: root.colorPickerVisible ? (root.height - 2) / 2 : root.height
        color: "#ffffff"
        radius: 2

        Row {
            anchors.centerIn: parent
            spacing: 14

            Repeater {
                model: tools
                HxToolButton {
                    objectName: "tool" + index
                    anchors.verticalCenter: parent.verticalCenter
                    toolTipText: qsTr(model.tip)
                    buttonImage: model.image
                    checked: root.colorPickerVisible && root.currentTool === index
                    onSignalToolButtonClicked: {
                        root.currentTool = index
                        root.signalPenType(index)
                        root.colorPickerVisible = true
                    }
                }
            }
            Rectangle { width: 1; height: 22; color: "#e6e6e6"; anchors.verticalCenter: parent.verticalCenter }
            HxToolButton {
                objectName: "undoButton"
                anchors.verticalCenter: parent.verticalCenter
                toolTipText: qsTr("undo")
                buttonImage: "qrc:/HxQuick/Screenshot/1.0/icons/undo.svg"
                onSignalToolButtonClicked: root.signalUndo()
            }
            HxToolButton {
                objectName: "saveButton"
                anchors.verticalCenter: parent.verticalCenter
                toolTipText: qsTr("save")
                buttonImage: "qrc:/HxQuick/Screenshot/1.0/icons/save.svg"
                onSignalToolButtonClicked: root.signalSave()
            }
            Rectangle { width: 1; height: 22; color: "#e6e6e6"; anchors.verticalCenter: parent.verticalCenter }
            HxToolButton {
                objectName: "noButton"
                anchors.verticalCenter: parent.verticalCenter
                toolTipText: qsTr("no")
                buttonText: qsTr("no")
                buttonColor: "#ea575c"
                buttonImage: "qrc:/HxQuick/Screenshot/1.0/icons/no.svg"
                onSignalToolButtonClicked: root.signalNo()
            }
            HxToolButton {
                objectName: "yesButton"
                anchors.verticalCenter: parent.verticalCenter
                toolTipText: qsTr("yes")
                buttonText: qsTr("yes")
                buttonColor: "#69c147"
                buttonImage: "qrc:/HxQuick/Screenshot/1.0/icons/yes.svg"
                onSignalToolButtonClicked: root.signalYes()
            }
        }
    }

    Rectangle {
        id: colorPicker
        objectName: "colorPicker"
        visible: root.colorPickerVisible
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: root.width - 80
        height: (root.height - 2) / 2
        color: "#ffffff"
        radius: 2

        Row {
            anchors.centerIn: parent
            spacing: 14

            Repeater {
                model: [10, 16, 22]
                Item {
                    objectName: "width" + index
                    width: 22
                    height: 22
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        anchors.centerIn: parent
                        width: modelData
                        height: modelData
                        radius: modelData / 2
                        color: root.currentWidth === index ? HxStyle.primaryColor : "#b2b6bf"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            root.currentWidth = index
                            root.signalPenWidth(index)
                        }
                    }
                }
            }
            Repeater {
                model: ["#ea575c", "#f1a23a", "#5482f7", "#69c147", "#000000", "#ffffff"]
                Rectangle {
                    objectName: "colour" + index
                    width: 22
                    height: 22
                    radius: 4
                    anchors.verticalCenter: parent.verticalCenter
                    color: modelData
                    border.width: 2
                    border.color: root.currentColor === index ? HxStyle.primaryColor
                                                              : modelData === "#ffffff" ? "#e5e5e5" : "transparent"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            root.currentColor = index
                            root.signalPenColor(index)
                        }
                    }
                }
            }
        }
    }
}
