import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Controls 1.0

// The frame of every classroom tool window: a fixed-size frameless window,
// created hidden, with a white title area and a button box that keeps only
// close. The tool's pages go below the title area (`contentArea`).
Window {
    id: root
    property string titleText
    property alias closeButtonVisible: buttonBox.closeButtonVisible
    property alias helper: helper
    readonly property int contentTop: HxStyle.titleBarHeight
    // The window's one height: a tool grows or shrinks by setting this, and
    // the minimum and maximum follow in the order that never clamps it.
    property int fixedHeight: 300
    default property alias content: contentArea.data

    visible: false
    // The task bar and the window list name the tool, not the program.
    title: titleText
    flags: Qt.Window | Qt.FramelessWindowHint
    minimumWidth: width
    maximumWidth: width
    onFixedHeightChanged: applyHeight()
    Component.onCompleted: applyHeight()

    function applyHeight() {
        if (fixedHeight >= height) {
            maximumHeight = fixedHeight
            height = fixedHeight
            minimumHeight = fixedHeight
        } else {
            minimumHeight = fixedHeight
            height = fixedHeight
            maximumHeight = fixedHeight
        }
    }

    HxFramelessHelper {
        id: helper
        Component.onCompleted: {
            addIncludeItem(titleBar)
            addExcludeItem(buttonBox)
            setTitleBarHeight(HxStyle.titleBarHeight)
        }
    }

    Rectangle {
        id: titleArea
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: HxStyle.titleBarHeight
        color: "#ffffff"
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: "#e5e5e5"
        }
        HxWindowCaption {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: root.titleText
        }
    }

    Item {
        id: contentArea
        anchors { left: parent.left; right: parent.right; top: titleArea.bottom; bottom: parent.bottom }
    }

    HxWindowTitleBar {
        id: titleBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: HxStyle.titleBarHeight
        color: "transparent"
        helper: helper
    }

    HxWindowButtonBox {
        id: buttonBox
        objectName: "windowButtonBox"
        anchors { right: parent.right; top: parent.top }
        window: root
        helper: helper
        minimizeButtonVisible: false
        maximizeButtonVisible: false
    }

    HxWindowFrame {
        anchors.fill: parent
    }
}
