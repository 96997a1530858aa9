import QtQuick 2.12
import QtQuick.Window 2.5
import HxQuick.Controls 1.0

// The main window; closing it ends the program.
Window {
    id: root
    objectName: "mainWindow"
    flags: Qt.Window | Qt.FramelessWindowHint
    width: 1280
    height: 720
    minimumWidth: 1280
    maximumWidth: 1280
    minimumHeight: 720
    maximumHeight: 720
    color: HxStyle.backgroundColor
    onClosing: Qt.quit()

    HxFramelessHelper {
        id: helper
        window: root
        titleBarHeight: HxStyle.titleBarHeight
    }
    HxMainContentItem {
        anchors.fill: parent
        titleBar: titleBar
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
    HxWindowFrame {
        anchors.fill: parent
    }
}
