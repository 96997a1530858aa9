import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Controls 1.0

// A dialog window asking for one line of text. `inputActive` gives the field
// the keyboard focus; the confirm button sends accepted() with `text`.
Window {
    id: root
    property string titleString
    property url icon
    property alias placeholderText: field.placeholderText
    property int maxLength: 32767
    property alias text: field.text
    property bool inputActive: false
    property bool confirmBtnEnabled: true
    property var buttonText: [qsTr("Cancel"), qsTr("OK")]
    signal accepted()
    signal rejected()

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "#ffffff"
    width: 420
    height: 220
    title: titleString

    onInputActiveChanged: if (inputActive) field.forceActiveFocus()
    onVisibleChanged: if (visible && inputActive) field.forceActiveFocus()

    function confirm() {
        if (confirmBtnEnabled)
            accepted()
    }

    HxFramelessHelper {
        id: helper
        window: root
    }
    HxWindowTitleBar {
        id: titleBar
        helper: helper
        HxWindowCaption {
            anchors.left: parent.left
            anchors.leftMargin: 16
            text: root.titleString
        }
        HxWindowButtonBox {
            anchors.right: parent.right
            window: root
            helper: helper
            minimizeButtonVisible: false
            maximizeButtonVisible: false
        }
    }
    Rectangle {
        id: frame
        x: 32
        y: titleBar.height + 24
        width: root.width - 64
        height: 38
        radius: 4
        border.width: 1
        border.color: field.activeFocus ? HxStyle.primaryColor : HxStyle.alternateColor
        HxColorIcon {
            id: fieldIcon
            visible: root.icon.toString() !== ""
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: root.icon
            color: "#9699a3"
        }
        HxTextField {
            id: field
            objectName: "inputField"
            anchors.fill: parent
            anchors.leftMargin: fieldIcon.visible ? 36 : 12
            maximumLength: root.maxLength
            selectByMouse: true
            onAccepted: root.confirm()
            onActiveFocusChanged: root.inputActive = activeFocus
        }
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        spacing: 16
        HxStrokedButton {
            objectName: "rejectButton"
            visible: root.buttonText.length > 0 && root.buttonText[0] !== ""
            width: 96
            height: 36
            text: visible ? root.buttonText[0] : ""
            onClicked: {
                root.close()
                root.rejected()
            }
        }
        HxRaisedButton {
            objectName: "acceptButton"
            visible: root.buttonText.length > 1 && root.buttonText[1] !== ""
            enabled: root.confirmBtnEnabled
            width: 96
            height: 36
            text: visible ? root.buttonText[1] : ""
            onClicked: root.confirm()
        }
    }
    HxWindowFrame {}
}
