import QtQuick 2.15
import QtQuick.Window 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0
import "HxStreamGrades.js" as Grades

// The lesson window of the ready process. Closing it only hides it; while
// a live is pushed the teacher is asked first, and quitting ends the live.
Window {
    id: root
    objectName: "HxStreamWindow"
    width: 1280
    height: 720
    minimumWidth: 1280
    minimumHeight: 720
    maximumWidth: 12800
    maximumHeight: 7200
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "#ffffff"
    title: HxKernel.readyInfo.roomName
    // The support line shown in the button box's contact menu.
    property string supportNumber: "4000000000"
    property bool maximizedBeforeShare: true
    readonly property string networkGrade: Grades.networkGrade(HxLiveConfigReplica.activePush,
                                                                 HxLiveConfigReplica.pushResolution.width,
                                                                 HxLiveConfigReplica.pushResolution.height,
                                                                 HxLiveConfigReplica.pushFps)
    readonly property color networkGradeColor: Grades.gradeColor(networkGrade)
    readonly property bool systemFine: Grades.systemFine(Monitor.cpuValue, Monitor.ramValue, Monitor.diskValue)

    onVisibleChanged: HxKernel.streamWindowVisible = visible
    onClosing: {
        close.accepted = false
        requestClose()
    }
    Component.onCompleted: {
        showMaximized()
        contentTimer.start()
        resumeTimer.start()
        versionTimer.start()
    }

    function gradeText(grade) {
        return grade === "Poor" ? qsTr("Poor") : grade === "Good" ? qsTr("Good") : qsTr("Best")
    }

    function requestClose() {
        if (HxLiveConfigReplica.activePush) {
            HxKernel.quitStatus = HxKernel.Quiting
            quitDialog.show()
        } else {
            root.hide()
        }
    }

    Timer {
        id: contentTimer
        interval: 10
        onTriggered: contentLoader.source = "qrc:/StreamWindow/HxStreamContentItem.qml"
    }
    // A restarted ready process takes up the live this teacher still owns.
    Timer {
        id: resumeTimer
        interval: 1000
        onTriggered: {
            if (HxLiveConfigReplica.activePusher !== "" && HxLiveConfigReplica.activePusher === HxKernel.activeUser.userId)
                HxLiveConfigReplica.activePush = true
        }
    }
    Timer {
        id: versionTimer
        interval: 500
        onTriggered: versionButton.visible = HxKernelReplica.hasNewVersion
    }

    Connections {
        target: HxKernelReplica
        function onDesktopShareHwndChanged(value) {
            if (value === 0) {
                root.maximizedBeforeShare = root.visibility === Window.Maximized
                root.showMinimized()
            } else if (value < 0) {
                if (root.maximizedBeforeShare)
                    root.showMaximized()
                else
                    root.showNormal()
            }
        }
    }

    HxFramelessHelper {
        id: helper
        window: root
        Component.onCompleted: {
            addIncludeItem(titleBar)
            addExcludeItem(buttonBox)
            addExcludeItem(statusBox)
            addExcludeItem(versionButton)
        }
    }

    Loader {
        id: contentLoader
        objectName: "streamContent"
        anchors.fill: parent
        opacity: status === Loader.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 500 } }
    }

    HxWindowTitleBar {
        id: titleBar
        color: "transparent"
        helper: helper
        width: buttonBox.x
    }
    Rectangle {
        id: versionButton
        objectName: "versionButton"
        visible: false
        x: contentLoader.item ? contentLoader.item.captionRight : 300
        y: 8
        width: 56
        height: 24
        color: "transparent"
        Image {
            anchors.centerIn: parent
            width: 20
            height: 20
            source: "qrc:/StreamWindow/res/version_update.svg"
        }
        MouseArea {
            id: versionArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: HxKernel.startLauncher()
        }
        HxToolTip {
            visible: versionArea.containsMouse
            text: qsTr("version update")
        }
    }
    Item {
        id: statusBox
        objectName: "statusBox"
        width: 184
        height: 24
        x: buttonBox.x + buttonBox.width - 342 - width
        y: 8
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                text: qsTr("Network Status:")
                font.pixelSize: 12
                color: "#737885"
            }
            Text {
                objectName: "networkGrade"
                text: root.gradeText(root.networkGrade)
                font.pixelSize: 12
                color: root.networkGradeColor
            }
            Text {
                text: qsTr("System Status:")
                font.pixelSize: 12
                color: "#737885"
            }
            Text {
                objectName: "systemGrade"
                text: root.systemFine ? qsTr("Normal") : qsTr("Exception")
                font.pixelSize: 12
                color: root.systemFine ? "#8ac923" : "#de3b38"
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: HxLiveConfigReplica.callDeviceSettingRequested(3)
        }
    }
    HxWindowButtonBox {
        id: buttonBox
        anchors.right: parent.right
        anchors.top: parent.top
        window: root
        helper: helper
        settingsButtonVisible: true
        qqNumber: root.supportNumber
        onSettingsClicked: HxLiveConfigReplica.callDeviceSettingRequested()
    }
    HxWindowFrame {}

    MouseArea {
        objectName: "inputShield"
        anchors.fill: parent
        z: 2000
        enabled: HxKernel.quitStatus !== HxKernel.Unquited
        hoverEnabled: enabled
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    QuitStreamWindowDialog {
        id: quitDialog
        onAccepted: {
            HxKernel.quitStatus = HxKernel.Unquited
            if (contentLoader.item)
                contentLoader.item.closeEvent()
            root.hide()
        }
        onRejected: HxKernel.quitStatus = HxKernel.Unquited
    }
}
