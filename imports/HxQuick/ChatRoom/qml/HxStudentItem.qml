import QtQuick 2.12
import QtQuick.Layouts 1.3
import HxQuick.Controls 1.0

// One student of the board: call or hand, ban mark, name and device.
Rectangle {
    id: root
    property string chatUserName
    property string chatPinYin
    property string chatUserID
    property string chatSystemType
    property int chatMessageID
    property int chatIsBan
    property int chatIsOust
    property int chatIsCall
    property int chatIsHandsup
    property real chatHandsupTime
    readonly property string deviceIcon: {
        if (chatSystemType === "Android" || chatSystemType === "iOS")
            return "qrc:/HxQuick/ChatRoom/1.0/icons/student/Phone.svg"
        if (chatSystemType === "macOS" || chatSystemType.indexOf("Windows") >= 0)
            return "qrc:/HxQuick/ChatRoom/1.0/icons/student/Computer.svg"
        return ""
    }

    height: 32
    width: parent ? parent.width : 160

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10
        HxColorIcon {
            objectName: "statusIcon"
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            visible: root.chatIsCall !== 0 || root.chatIsHandsup !== 0
            source: root.chatIsHandsup !== 0 ? "qrc:/HxQuick/ChatRoom/1.0/icons/student/HandsUp.svg"
                                             : "qrc:/HxQuick/ChatRoom/1.0/icons/student/Microphone.svg"
            color: HxStyle.primaryColor
            Behavior on color { HxColorAnimation {} }
        }
        HxColorIcon {
            objectName: "banIcon"
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            visible: root.chatIsBan !== 0
            source: "qrc:/HxQuick/ChatRoom/1.0/icons/student/Ban.svg"
            color: "#df3c39"
            Behavior on color { HxColorAnimation {} }
        }
        Text {
            objectName: "nameText"
            Layout.maximumWidth: Math.max(0, root.width - 124)
            text: root.chatUserName
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: root.chatIsBan === 0 ? "#0d152d" : "#bfbfbf"
            elide: Text.ElideRight
        }
        Item { Layout.fillWidth: true }
        HxColorIcon {
            objectName: "deviceIcon"
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            visible: root.chatSystemType !== "" && root.chatSystemType !== "Unknown"
            source: root.deviceIcon
            color: HxStyle.primaryColor
            Behavior on color { HxColorAnimation {} }
        }
    }
}
