import QtQuick 2.12
import QtQuick.Window 2.12

// The buttons at the top right of a frameless window: support number,
// settings, minimize, maximize/restore and close. Close asks the window to
// close, so its onClosing handler decides. Given a `helper`, the box keeps
// itself out of the drag area.
Row {
    id: root
    property var window: null
    property var helper: null
    property bool minimizeButtonVisible: true
    property bool maximizeButtonVisible: window ? window.minimumWidth < window.maximumWidth : true
    property bool closeButtonVisible: true
    property bool settingsButtonVisible: false
    property string qqNumber
    property color buttonColor: HxStyle.secondaryText
    readonly property bool maximized: window ? window.visibility === Window.Maximized : false
    signal settingsClicked()

    height: HxStyle.titleBarHeight
    spacing: 0

    onHelperChanged: {
        if (helper)
            helper.addExcludeItem(root)
    }

    Row {
        objectName: "supportNumber"
        visible: root.qqNumber !== ""
        height: parent.height
        spacing: 4
        rightPadding: 12
        HxColorIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            source: "../icons/phone.svg"
            color: root.buttonColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Support: %1").arg(root.qqNumber)
            color: root.buttonColor
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 12
        }
    }
    Repeater {
        model: [
            { name: "settings", icon: "../icons/settings.svg", tip: qsTr("Settings") },
            { name: "minimize", icon: "../icons/minimize.svg", tip: qsTr("Minimize") },
            { name: "maximize", icon: "../icons/maximize.svg", tip: qsTr("Maximize") },
            { name: "close", icon: "../icons/close.svg", tip: qsTr("Close") }
        ]
        delegate: Rectangle {
            id: cell
            objectName: modelData.name + "Button"
            width: 40
            height: root.height
            visible: modelData.name === "settings" ? root.settingsButtonVisible
                   : modelData.name === "minimize" ? root.minimizeButtonVisible
                   : modelData.name === "maximize" ? root.maximizeButtonVisible : root.closeButtonVisible
            color: !mouse.containsMouse ? "transparent" : modelData.name === "close" ? HxStyle.dangerColor : "#f0f0f0"
            HxColorIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                source: modelData.name === "maximize" && root.maximized ? "../icons/restore.svg" : modelData.icon
                color: mouse.containsMouse && modelData.name === "close" ? "#ffffff" : root.buttonColor
            }
            HxToolTip {
                visible: mouse.containsMouse
                text: modelData.name === "maximize" && root.maximized ? qsTr("Restore") : modelData.tip
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: root.trigger(modelData.name)
            }
        }
    }

    function trigger(name) {
        if (name === "settings") {
            settingsClicked()
            return
        }
        if (!window)
            return
        if (name === "minimize") {
            if (helper)
                helper.showMinimized()
            else
                window.showMinimized()
        } else if (name === "maximize") {
            if (maximized)
                window.showNormal()
            else
                window.showMaximized()
        } else if (name === "close") {
            window.close()
        }
    }
}
