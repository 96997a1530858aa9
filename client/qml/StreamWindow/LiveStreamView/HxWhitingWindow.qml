import QtQuick 2.15
import QtQuick.Window 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The camera's beauty settings; every change applies at once.
Window {
    id: root
    objectName: "HxWhitingWindow"
    readonly property var whitening: HxKernel.liveConfig.whitening
    flags: Qt.Window | Qt.FramelessWindowHint
    width: 370
    height: 344
    minimumWidth: 370
    maximumWidth: 370
    minimumHeight: 344
    maximumHeight: 344
    color: "#ffffff"
    title: qsTr("Whiting")

    HxFramelessHelper {
        id: helper
        window: root
    }
    HxWindowTitleBar {
        id: titleBar
        helper: helper
        HxWindowCaption {
            x: 16
            text: root.title
        }
        HxWindowButtonBox {
            anchors.right: parent.right
            window: root
            helper: helper
            minimizeButtonVisible: false
            maximizeButtonVisible: false
        }
    }
    Grid {
        x: 24
        y: titleBar.height + 24
        columns: 3
        rowSpacing: 24
        columnSpacing: 12
        verticalItemAlignment: Grid.AlignVCenter
        Text { text: qsTr("Whitening:") }
        HxSwitch {
            checked: root.whitening.whiteningEnabled
            onToggled: root.whitening.whiteningEnabled = checked
        }
        HxWhiteningSlider {
            enabled: root.whitening.whiteningEnabled
            from: root.whitening.minimumWhitening
            to: root.whitening.maximumWhitening
            value: root.whitening.whitening
            onMoved: root.whitening.whitening = value
        }
        Text { text: qsTr("Smooth:") }
        HxSwitch {
            checked: root.whitening.smoothEnabled
            onToggled: root.whitening.smoothEnabled = checked
        }
        HxWhiteningSlider {
            enabled: root.whitening.smoothEnabled
            from: root.whitening.minimumSmooth
            to: root.whitening.maximumSmooth
            value: root.whitening.smooth
            onMoved: root.whitening.smooth = value
        }
        Text { text: qsTr("Mirror:") }
        HxSwitch {
            checked: root.whitening.mirrorEnabled
            onToggled: root.whitening.mirrorEnabled = checked
        }
        Item { width: 1; height: 1 }
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        spacing: 16
        HxStrokedButton {
            width: 96
            height: 36
            text: qsTr("Reset")
            onClicked: {
                root.whitening.smooth = 0.055
                root.whitening.whitening = 4.5
            }
        }
        HxRaisedButton {
            width: 96
            height: 36
            text: qsTr("Apply")
            onClicked: root.close()
        }
    }
    HxWindowFrame {}
}
