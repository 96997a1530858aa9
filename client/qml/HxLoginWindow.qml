import QtQuick 2.15
import QtQuick.Window 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The login process's only window; the ready process ends it once its own
// window is up, and closing it ends the whole program.
Window {
    id: root
    objectName: "HxLoginWindow"
    width: 340
    height: 342
    minimumWidth: 340
    maximumWidth: 340
    minimumHeight: 342
    maximumHeight: 342
    visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    title: qsTr("HxLive")

    onClosing: {
        close.accepted = false
        HxKernel.quit()
    }

    HxFramelessHelper {
        id: helper
        window: root
    }
    Loader {
        id: pageLoader
        anchors.fill: parent
        source: "qrc:/LoginPage/HxLoginPage.qml"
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
        maximizeButtonVisible: false
    }
    HxWindowFrame {}
}
