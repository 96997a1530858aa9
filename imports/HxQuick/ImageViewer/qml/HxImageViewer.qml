import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// The chat picture viewer: one window, created hidden and reused; initial()
// and show() open it on a picture of a list, closing only hides it.
Window {
    id: root
    readonly property alias pane: pane

    minimumWidth: 720
    minimumHeight: 532 + HxStyle.titleBarHeight
    width: minimumWidth
    height: minimumHeight
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint

    function initial(path, pathList) {
        pathList.reverse()
        pane.pathList = pathList
        pane.count = pathList.length
        pane.currentIndex = pathList.indexOf(path)
        pane.setImageSource(path)
    }

    onVisibleChanged: {
        if (visible) {
            x = (Screen.desktopAvailableWidth - width) / 2
            y = (Screen.desktopAvailableHeight - height) / 2
        }
    }

    onClosing: {
        pane.resetView()
        root.hide()
        close.accepted = false
    }

    HxFramelessHelper {
        id: helper
        Component.onCompleted: {
            addIncludeItem(titleBar)
            addExcludeItem(buttonBox)
            setTitleBarHeight(HxStyle.titleBarHeight)
        }
    }

    HxShadowBox {
        anchors.fill: titleArea
        elevation: 6
        radius: 0
        opacity: 0.1
    }

    Rectangle {
        id: titleArea
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: HxStyle.titleBarHeight
        color: "white"
    }

    HxImage {
        id: pane
        objectName: "imagePane"
        anchors { left: parent.left; right: parent.right; top: titleArea.bottom; bottom: parent.bottom }
    }

    HxWindowFrame {
        anchors.fill: parent
    }

    HxWindowTitleBar {
        id: titleBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        color: "transparent"
    }

    HxWindowButtonBox {
        id: buttonBox
        objectName: "windowButtonBox"
        anchors { right: parent.right; top: parent.top }
        window: root
        helper: helper
    }
}
