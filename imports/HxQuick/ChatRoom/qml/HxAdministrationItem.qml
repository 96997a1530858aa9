import QtQuick 2.12
import QtQuick.Layouts 1.12
import HxQuick.Controls 1.0
import HxQuick.TextEditor 1.0

// One entry of the teachers' board: a message or a tip line.
Rectangle {
    id: root
    property string chatUserName
    property string chatUserID
    property real chatMessageID: 0
    property string chatUserType
    property string chatTime
    property int chatIsSpecialMessage: 0
    property string chatHeadImage
    property string chatMessageBody
    signal signalOpenImageViewerDialog(string path)

    height: chatIsSpecialMessage === 1 ? 38 : Math.max(38, body.height + header.height)
    color: "transparent"

    Rectangle {
        visible: root.chatIsSpecialMessage === 1
        anchors.horizontalCenter: parent.horizontalCenter
        y: 2
        height: 24
        width: tip.implicitWidth + 20
        color: "#edeef2"
        radius: 4
        Text { id: tip; anchors.centerIn: parent; text: root.chatMessageBody; font.pixelSize: 12; color: "#737885" }
    }
    RowLayout {
        id: header
        visible: root.chatIsSpecialMessage !== 1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        height: 16
        spacing: 10
        Rectangle {
            visible: root.chatUserType !== "student"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 16
            color: "#fff2ed"
            radius: 4
            border.width: 1
            border.color: HxStyle.primaryColor
            Text {
                anchors.centerIn: parent
                font.pixelSize: 10
                color: HxStyle.primaryColor
                text: root.chatUserType === "teacher" ? qsTr("teacher")
                    : root.chatUserType === "assistant" ? qsTr("assistant")
                    : root.chatUserType === "host" ? qsTr("host") : ""
            }
        }
        Text {
            Layout.maximumWidth: 130
            text: root.chatUserName
            font.pixelSize: 12
            color: "#949bab"
            elide: Text.ElideRight
        }
        Text { Layout.preferredWidth: 50; text: root.chatTime; font.pixelSize: 12; color: "#949bab" }
        Item { Layout.fillWidth: true }
    }
    HxTextEditor {
        id: body
        visible: root.chatIsSpecialMessage !== 1
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        isReadOnly: true
        inputText: root.chatMessageBody
        textColor: "#484d5c"
        onSignalShowImage: root.signalOpenImageViewerDialog(path)
    }
}
