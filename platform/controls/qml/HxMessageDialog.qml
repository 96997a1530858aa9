import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Controls 1.0

// The question window behind the warning, danger and notify dialogs:
// `buttonText` holds the texts of the reject and the accept button, and an
// empty text hides its button. Closing the window without an answer rejects.
Window {
    id: root
    property string titleText
    property string bodyText
    property color messageTextColor: HxStyle.primaryText
    property var buttonText: [qsTr("Cancel"), qsTr("OK")]
    property url iconSource: "../icons/warning.svg"
    property color iconColor: HxStyle.warningColor
    property bool answered: false
    readonly property bool rejectButtonVisible: buttonText.length > 0 && buttonText[0] !== ""
    readonly property bool acceptButtonVisible: buttonText.length > 1 && buttonText[1] !== ""
    signal accepted()
    signal rejected()

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "#ffffff"
    width: 420
    height: 200
    title: titleText

    onVisibleChanged: if (visible) answered = false
    onClosing: {
        if (!answered) {
            answered = true
            rejected()
        }
    }

    function answer(accept) {
        answered = true
        close()
        if (accept)
            accepted()
        else
            rejected()
    }

    HxFramelessHelper {
        id: helper
        window: root
    }
    HxWindowTitleBar {
        id: titleBar
        helper: helper
        HxWindowButtonBox {
            anchors.right: parent.right
            window: root
            helper: helper
            minimizeButtonVisible: false
            maximizeButtonVisible: false
        }
    }
    Row {
        id: heading
        x: 32
        y: titleBar.height
        spacing: 12
        HxColorIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: root.iconSource
            color: root.iconColor
        }
        Text {
            width: root.width - 100
            anchors.verticalCenter: parent.verticalCenter
            text: root.titleText
            color: HxStyle.primaryText
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.Wrap
        }
    }
    Text {
        anchors.top: heading.bottom
        anchors.topMargin: 12
        x: 68
        width: root.width - 100
        text: root.bodyText
        color: root.messageTextColor
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        spacing: 16
        HxStrokedButton {
            objectName: "rejectButton"
            visible: root.rejectButtonVisible
            width: 96
            height: 36
            text: root.rejectButtonVisible ? root.buttonText[0] : ""
            onClicked: root.answer(false)
        }
        HxRaisedButton {
            objectName: "acceptButton"
            visible: root.acceptButtonVisible
            width: 96
            height: 36
            text: root.acceptButtonVisible ? root.buttonText[1] : ""
            onClicked: root.answer(true)
        }
    }
    HxWindowFrame {}
}
