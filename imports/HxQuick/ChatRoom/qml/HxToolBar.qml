import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Layouts 1.12
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0

// The boards' tool bar: faces, screenshot, pictures, the ban popup, clearing
// and the view selector.
Rectangle {
    id: root
    property bool faceButtonChecked: false
    property bool banButtonChecked: false
    property bool faceButtonVisible: true
    property bool screenShotButtonVisible: true
    property bool openImageButtonVisible: true
    property bool optionComboBoxVisible: true
    property bool banButtonVisible: true
    property bool clearButtonVisible: true
    readonly property bool containsMouse: faceButton.containsMouse || banButton.containsMouse
                                          || screenShotButton.containsMouse || clearButton.containsMouse
    signal signalOpenFaceDialog()
    signal signalScreenShot()
    signal signalOpenImage()
    signal signalBan()
    signal signalClearMessage()
    signal signalAllMessageClicked()
    signal signalOnlyTeacherClicked()
    signal signalOnlyAnnouncementClicked()

    readonly property string iconFolder: "qrc:/HxQuick/ChatRoom/1.0/icons/toolbar/"
    color: "transparent"

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 10
        HxToolButton {
            id: faceButton
            objectName: "faceButton"
            visible: root.faceButtonVisible
            checked: root.faceButtonChecked
            buttonImage: root.iconFolder + "Face.svg"
            toolTipText: qsTr("face")
            onSignalToolButtonClicked: root.signalOpenFaceDialog()
        }
        HxToolButton {
            id: screenShotButton
            objectName: "screenShotButton"
            visible: root.screenShotButtonVisible
            buttonImage: root.iconFolder + "ScreenShot.svg"
            toolTipText: qsTr("screenshot(Ctrl+Alt+Z)")
            onSignalToolButtonClicked: root.signalScreenShot()
        }
        HxToolButton {
            objectName: "openImageButton"
            visible: root.openImageButtonVisible
            buttonImage: root.iconFolder + "OpenImage.svg"
            toolTipText: qsTr("openImage")
            onSignalToolButtonClicked: root.signalOpenImage()
        }
        Item { Layout.fillWidth: true }
        HxToolButton {
            id: banButton
            objectName: "banButton"
            visible: root.banButtonVisible
            checked: root.banButtonChecked
            buttonImage: root.iconFolder + "Ban.svg"
            toolTipText: qsTr("ban")
            onSignalToolButtonClicked: root.signalBan()
        }
        HxToolButton {
            id: clearButton
            objectName: "clearButton"
            visible: root.clearButtonVisible
            buttonImage: root.iconFolder + "Clear.svg"
            toolTipText: qsTr("clear")
            onSignalToolButtonClicked: root.signalClearMessage()
        }
        Item {
            id: selector
            objectName: "optionSelector"
            visible: root.optionComboBoxVisible
            Layout.preferredWidth: 70
            Layout.fillHeight: true
            Text {
                id: selectorLabel
                objectName: "optionLabel"
                width: 50
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("all message")
                font.pixelSize: 12
                font.family: HxStyle.cmsFontFamily
                color: "#949bab"
                elide: Text.ElideRight
            }
            HxColorIcon {
                anchors.left: selectorLabel.right
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 5
                source: root.iconFolder + (menu.visible ? "UpArrow.svg" : "DownArrow.svg")
                color: "#949bab"
            }
            MouseArea {
                id: selectorMouse
                anchors.fill: parent
                hoverEnabled: true
                onEntered: {
                    closeTimer.stop()
                    menu.open()
                }
                onExited: closeTimer.start()
            }
        }
    }
    Timer {
        id: closeTimer
        interval: 100
        repeat: true
        onTriggered: {
            if (selectorMouse.containsMouse)
                return
            for (var i = 0; i < menuItems.count; ++i) {
                if (menuItems.itemAt(i).hovered)
                    return
            }
            stop()
            menu.close()
        }
    }
    Popup {
        id: menu
        objectName: "optionMenu"
        x: row.width - 70
        y: -3 * 33 + 3
        width: 70
        padding: 0
        closePolicy: selectorMouse.containsMouse ? Popup.NoAutoClose
                                                 : Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: HxShadowBox { implicitWidth: 70; color: "white"; elevation: 2 }
        contentItem: Column {
            Repeater {
                id: menuItems
                model: [qsTr("all message"), qsTr("only teacher"), qsTr("only announcement")]
                delegate: ItemDelegate {
                    objectName: "optionItem" + index
                    width: 70
                    height: 33
                    padding: 0
                    background: Rectangle { color: parent.hovered ? "#ffe6e0" : "transparent" }
                    contentItem: Text {
                        text: modelData
                        font.pixelSize: 12
                        color: "#484d5c"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    onClicked: {
                        selectorLabel.text = modelData
                        if (index === 0)
                            root.signalAllMessageClicked()
                        else if (index === 1)
                            root.signalOnlyTeacherClicked()
                        else
                            root.signalOnlyAnnouncementClicked()
                        closeTimer.stop()
                        menu.close()
                    }
                }
            }
        }
    }
}
