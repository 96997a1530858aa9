import QtQuick 2.15
import QtQuick.Window 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The preparation room, the ready process's main window. It owns the
// stream and cloud-disk windows and decides how quitting or switching the
// room ends a running live. It never closes itself: the program ends or
// restarts through the kernel.
Window {
    id: root
    objectName: "HxReadyWindow"
    width: 1280
    height: 720
    minimumWidth: 1280
    minimumHeight: 720
    maximumWidth: 12800
    maximumHeight: 7200
    visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    title: qsTr("HxLive - ReadyRoom")

    Component.onCompleted: {
        HxKernel.startup()
        if (HxLiveConfigReplica.activePush) {
            HxKernel.dismiss()
            HxLiveConfigReplica.activePush = false
        }
    }

    onClosing: {
        close.accepted = false
        requestQuit()
    }

    function streamWindowPushing() {
        var window = streamWindowLoader.window
        return window !== null && window.visible && HxLiveConfigReplica.activePush
    }

    function requestQuit() {
        if (!streamWindowLoader.exists()) {
            HxKernel.quit()
        } else if (!streamWindowPushing()) {
            streamWindowLoader.destroyWindow()
            quitTimer.start()
        } else {
            HxKernel.quitStatus = HxKernel.Quiting
            quitDialog.show()
        }
    }

    function requestSwitch() {
        if (!streamWindowLoader.exists()) {
            HxKernel.switchUser()
        } else if (!streamWindowPushing()) {
            streamWindowLoader.destroyWindow()
            HxKernel.switchUser()
        } else {
            HxKernel.quitStatus = HxKernel.Quiting
            switchDialog.show()
        }
    }

    function endLive() {
        if (streamWindowLoader.exists()) {
            HxKernel.dismiss()
            streamWindowLoader.destroyWindow()
        }
    }

    HxFramelessHelper {
        id: helper
        window: root
    }
    Loader {
        id: pageLoader
        anchors.fill: parent
        source: "qrc:/ReadyPage/HxReadyPage.qml"
    }
    Connections {
        target: pageLoader.item
        ignoreUnknownSignals: true
        function onSwitchUserRequested() { root.requestSwitch() }
    }
    HxWindowTitleBar {
        id: titleBar
        color: "transparent"
        helper: helper
    }
    HxWindowButtonBox {
        id: buttonBox
        anchors.right: parent.right
        anchors.top: parent.top
        window: root
        helper: helper
    }
    HxWindowFrame {}

    // Nothing behind a quit or switch question can be used.
    MouseArea {
        objectName: "inputShield"
        anchors.fill: parent
        z: 2000
        enabled: HxKernel.quitStatus !== HxKernel.Unquited
        hoverEnabled: enabled
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    HxWindowLoader {
        id: streamWindowLoader
        source: "qrc:/StreamWindow/HxStreamWindow.qml"
    }
    HxWindowLoader {
        id: cloudDiskWindowLoader
        source: "qrc:/CloudDiskWindow/HxCloudDiskWindow.qml"
    }
    Connections {
        target: HxLiveConfigReplica
        function onCallStreamWindowRequested() {
            if (streamWindowLoader.find())
                streamWindowLoader.activate()
        }
        function onCallCloudDiskWindowRequested() {
            if (cloudDiskWindowLoader.find())
                cloudDiskWindowLoader.activate()
        }
    }
    Connections {
        target: HxKernelReplica
        function onDesktopShareHwndChanged(value) {
            if (value === 0)
                helper.showMinimized()
        }
    }

    Timer {
        id: quitTimer
        interval: 500
        onTriggered: {
            HxKernel.quitStatus = HxKernel.Quited
            HxKernel.quit()
        }
    }
    Timer {
        id: switchTimer
        interval: 300
        onTriggered: HxKernel.switchUser()
    }

    QuitDialog {
        id: quitDialog
        onAccepted: {
            root.endLive()
            quitTimer.start()
        }
        onRejected: HxKernel.quitStatus = HxKernel.Unquited
    }
    HxWarningDialog {
        id: switchDialog
        objectName: "switchDialog"
        titleText: qsTr("Are you sure you want to quit?")
        bodyText: qsTr("Relogin with another account")
        buttonText: [qsTr("Cancel"), qsTr("Switch")]
        onAccepted: {
            root.endLive()
            switchTimer.start()
        }
        onRejected: HxKernel.quitStatus = HxKernel.Unquited
    }
}
