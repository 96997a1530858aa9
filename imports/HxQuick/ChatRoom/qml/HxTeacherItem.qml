import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0

// One member of the staff list: head, microphone mark, name, role tag and,
// for the active pusher's own client, the exchange button.
Rectangle {
    id: root
    property string chatUserName: "mivon"
    property string chatUserID: "mivon"
    property int chatMessageID: 0
    property string chatUserType: "teacher"
    property string chatActivePusher: ""
    property string chatHeadImage: ""
    property string chatButtonText: ""

    signal signalHeadImageClicked()
    signal signalExchangeButtonClicked()

    width: parent ? parent.width : 0
    height: 44

    // The row itself takes clicks so that nothing below it acts on them.
    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: head
        objectName: "headImage"
        width: 28
        height: 28
        radius: 14
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        border.width: 1
        border.color: "#e6e6e6"
        color: headArea.pressed ? "#ffe6e0" : "transparent"

        Text {
            anchors.centerIn: parent
            text: root.chatUserType.charAt(0)
            font.pixelSize: 14
            font.family: HxStyle.cmsFontFamily
            color: "#484d5c"
        }
        MouseArea {
            id: headArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.signalHeadImageClicked()
        }
    }

    HxColorIcon {
        objectName: "microphoneMark"
        width: 15
        height: 15
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        source: "qrc:/HxQuick/ChatRoom/1.0/icons/administration/on_microphone.svg"
        color: HxStyle.primaryColor
        visible: root.chatUserID === root.chatActivePusher
        Behavior on color { HxColorAnimation {} }
    }

    Text {
        id: name
        objectName: "userName"
        readonly property real room: root.width - head.width - tag.width - exchange.width - 40
        anchors.left: head.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        height: 28
        width: implicitWidth > room ? 100 : implicitWidth
        verticalAlignment: Text.AlignVCenter
        text: root.chatUserName
        font.pixelSize: 12
        color: "#484d5c"
        elide: Text.ElideRight
    }

    Rectangle {
        id: tag
        anchors.left: name.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 16
        radius: 4
        color: "#fff2ed"
        border.width: 1
        border.color: HxStyle.primaryColor

        Text {
            anchors.centerIn: parent
            text: root.chatUserType
            font.pixelSize: 10
            color: HxStyle.primaryColor
        }
    }

    Text {
        id: exchange
        objectName: "exchangeButton"
        width: 50
        height: 20
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        enabled: !HxChatKernel.isExchangingMicrophone
        visible: root.chatUserType !== qsTranslate("QObject", "assistant")
                 && HxChatKernel.userID === root.chatActivePusher
                 && root.chatUserID !== HxChatKernel.userID
        textFormat: Text.RichText
        font.pixelSize: 10
        text: "<style>a{text-decoration: none}</style><a href=%1 style=\"color:%2\">"
              .arg("link  clicked").arg(enabled ? "#4490f7" : "#484d5c") + root.chatButtonText + "</a>"
        onLinkActivated: root.signalExchangeButtonClicked()

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            cursorShape: exchange.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
}
