import QtQuick 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// Covers the stream window's content while a push is being set up or
// restored, and offers to cancel it.
MouseArea {
    id: root
    objectName: "HxLiveStreamNetworkView"
    property var contentItem: null
    property real boxAreaWidth: width
    property bool firstShow: true
    property bool cancelConnect: false
    property bool isSwitchResolut: false
    property int dots: 1
    readonly property bool live: HxLiveConfigReplica.activePush
    visible: false
    hoverEnabled: true
    acceptedButtons: Qt.AllButtons
    onWheel: wheel.accepted = true

    onVisibleChanged: {
        if (visible) {
            box.visible = true
            return
        }
        if (!cancelConnect && HxLiveConfigReplica.pushing && !firstShow)
            HxTopAlertsCall.success("LiveWindow", qsTr("The stream was restored"))
        if (HxLiveConfigReplica.pushing)
            firstShow = false
    }
    onLiveChanged: {
        if (!live) {
            firstShow = true
            cancelConnect = false
            visible = false
        }
    }

    function cancel() {
        if (HxLiveConfigReplica.pushing) {
            HxKernel.dismiss()
        } else {
            HxLiveConfigReplica.activePush = false
            HxLiveConfigReplica.activePusher = ""
        }
        cancelConnect = true
    }

    Connections {
        target: root.contentItem
        function onRequestStartClass() { root.visible = true }
        function onSwitchResolution() {
            root.isSwitchResolut = true
            root.firstShow = true
        }
    }
    Connections {
        target: HxLiveConfigReplica
        function onPushingChanged() {
            root.visible = HxLiveConfigReplica.activePush && !HxLiveConfigReplica.pushing
                           && HxLiveConfigReplica.activePusher === HxKernel.activeUser.userId
        }
    }
    Timer {
        interval: 500
        repeat: true
        running: root.visible
        onTriggered: root.dots = root.dots % 3 + 1
    }
    Timer {
        id: cancelDelay
        interval: 2000
        onTriggered: root.cancel()
    }

    Rectangle {
        id: box
        objectName: "connectionBox"
        width: 360
        height: 200
        radius: 5
        x: (root.boxAreaWidth - width) / 2
        y: (root.height - height) / 2
        color: "#ffffff"
        border.color: "#e6e6e6"
        Column {
            anchors.centerIn: parent
            spacing: 12
            HxColorIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 32
                height: 32
                source: "res/warning.svg"
                color: HxStyle.warningColor
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: (root.firstShow ? qsTr("Connecting to the server") : qsTr("The stream was closed. Retrying"))
                      + ".".repeat(root.dots)
                font.pixelSize: 16
                font.bold: true
                color: HxStyle.primaryText
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.firstShow ? qsTr("After successful connection, teach again")
                                     : qsTr("After successful connection, continue teaching")
                font.pixelSize: 14
                color: HxStyle.secondaryText
            }
            HxStrokedButton {
                objectName: "cancelConnectionButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 140
                height: 32
                text: qsTr("Cancel connection")
                onClicked: {
                    if (cancelDelay.running)
                        return
                    if (root.isSwitchResolut) {
                        root.isSwitchResolut = false
                        box.visible = false
                        cancelDelay.start()
                    } else {
                        root.cancel()
                    }
                }
            }
        }
    }
}
