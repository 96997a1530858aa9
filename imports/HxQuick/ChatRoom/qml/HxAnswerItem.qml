import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.TextEditor 1.0

// One answer under a question.
Rectangle {
    id: root
    property string chatUserName: "mivon"
    property string chatUserID: "mivon"
    property real chatMessageID: 0
    property real chatDestMessageID: 0
    property string chatTime: "09:20:30"
    property int chatIsPrivateAnswered: 0
    property string chatMessageBody: "mivon"
    signal signalOpenImageViewerDialog(string path)

    readonly property real contentHeight: name.height + 8 + body.height
    height: contentHeight > 40 ? contentHeight : 32
    color: "#f5f5f5"

    HxTextEditor {
        id: body
        y: 2
        width: parent.width
        isReadOnly: true
        inputText: root.chatMessageBody
        onSignalShowImage: root.signalOpenImageViewerDialog(path)
    }
    Text {
        id: name
        anchors.top: body.bottom
        x: 10
        height: 20
        width: Math.min(implicitWidth, root.width - time.width - 28)
        text: root.chatUserName
        font.pixelSize: 10
        font.family: HxStyle.cmsFontFamily
        color: "#737885"
        elide: Text.ElideRight
    }
    Text {
        id: time
        anchors.left: name.right
        anchors.leftMargin: 8
        anchors.top: name.top
        text: Qt.formatTime(new Date(root.chatTime.replace(" ", "T")), "hh:mm")
        font.pixelSize: 10
        font.family: HxStyle.cmsFontFamily
        color: "#737885"
    }
    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 19
        anchors.rightMargin: 19
        height: 1
        color: "#e6e6e6"
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
}
