import QtQuick 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0
import "LiveStreamView"
import "DiscussionView"

// The stream window's content: the title strip, the live view at the left,
// the discussion at the right and, over both, the connection overlay.
FocusScope {
    id: root
    objectName: "HxStreamContentItem"
    HxEventTrackingScope.category: qsTr("StreamWindow")
    property bool chatEnlarged: false
    readonly property real captionRight: caption.x + caption.width + 8
    signal switchResolution()
    signal requestStartClass()

    function closeEvent() {
        liveView.closeEvent()
        discussionView.closeEvent()
    }

    function captionText() {
        var info = HxKernel.readyInfo
        var text = info.roomId + "/" + info.roomName + qsTr("(") + info.onlineNum + qsTr("person)")
        var version = HxVersion.version
        if (version !== "")
            text += "  " + qsTr("version number:") + version
        var commit = HxVersion.commitId
        if (commit.length > 8)
            text += "/" + commit.substring(0, 8)
        return text
    }

    HxWindowCaption {
        id: caption
        x: 16
        height: HxStyle.titleBarHeight
        icon: "qrc:/StreamWindow/res/logo.png"
        text: root.captionText()
    }

    HxLiveStreamView {
        id: liveView
        objectName: "liveView"
        anchors.top: caption.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: 1
        width: root.chatEnlarged ? 0 : parent.width - 322
        opacity: root.chatEnlarged ? 0 : 1
        contentItem: root
        Behavior on width { NumberAnimation { duration: 200 } }
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    // The discussion as one picture, drawn again only when something in it
    // changes, not with every camera picture the live view shows; on the
    // window's own white, so that it blends as it does drawn straight.
    Rectangle {
        objectName: "discussionArea"
        anchors.top: caption.bottom
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.rightMargin: 1
        width: root.chatEnlarged ? parent.width - 2 : 320
        color: "#ffffff"
        layer.enabled: true
        Behavior on width { NumberAnimation { duration: 200 } }
        HxDiscussionView {
            id: discussionView
            anchors.fill: parent
            liveView: liveView
            onSwitchButtonClicked: root.chatEnlarged = !root.chatEnlarged
        }
    }

    HxLiveStreamNetworkView {
        id: networkView
        anchors.fill: parent
        anchors.topMargin: caption.height
        boxAreaWidth: parent.width - 321
        contentItem: root
    }
}
