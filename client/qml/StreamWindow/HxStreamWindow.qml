import QtQuick 2.15
import QtQuick.Window 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// Stands in for the stream window until it is built: the ready window
// creates, shows and destroys it as it will the real one.
Window {
    id: root
    objectName: "HxStreamWindow"
    width: 1280
    height: 720
    flags: Qt.Window | Qt.FramelessWindowHint
    title: qsTr("HxLive")
    onVisibleChanged: HxKernel.streamWindowVisible = visible

    HxFramelessHelper {
        id: helper
        window: root
    }
    HxWindowTitleBar {
        helper: helper
        HxWindowCaption {
            anchors.left: parent.left
            anchors.leftMargin: 16
            text: root.title
        }
        HxWindowButtonBox {
            anchors.right: parent.right
            window: root
            helper: helper
        }
    }
    HxWindowFrame {}
}
