import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Controls 1.0

// A frameless dialog window with a title bar (`titleString`) and a close
// button; its children fill the part below the title bar.
Window {
    id: root
    property string titleString: title
    property url icon
    property alias titleBar: titleBar
    property alias buttonBox: buttonBox
    default property alias content: body.data

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "#ffffff"
    width: 400
    height: 240
    title: titleString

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
            icon: root.icon
        }
        HxWindowButtonBox {
            id: buttonBox
            anchors.right: parent.right
            window: root
            helper: helper
            minimizeButtonVisible: false
            maximizeButtonVisible: false
        }
    }
    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: titleBar.height
    }
    HxWindowFrame {}
}
