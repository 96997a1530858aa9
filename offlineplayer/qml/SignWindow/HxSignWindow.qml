import QtQuick 2.12
import QtQuick.Window 2.5
import HxQuick.Controls 1.0

// The sign-in window; closing it ends the program.
Window {
    id: root
    objectName: "signWindow"
    flags: Qt.Window | Qt.FramelessWindowHint
    width: 400
    height: 435
    minimumWidth: 400
    maximumWidth: 400
    minimumHeight: 435
    maximumHeight: 435
    color: "#fafafa"
    title: "HxOfflinePlayer"
    onClosing: Qt.quit()

    HxFramelessHelper {
        id: helper
        window: root
        titleBarHeight: HxStyle.titleBarHeight
    }
    HxWindowFrame {
        anchors.fill: parent
    }
    HxSignContentItem {
        anchors.fill: parent
    }
    HxWindowTitleBar {
        id: titleBar
        helper: helper
        color: "transparent"
        HxWindowButtonBox {
            anchors.right: parent.right
            window: root
            helper: helper
            maximizeButtonVisible: false
        }
    }
}
