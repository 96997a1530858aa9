import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0

// The staff list of the administration board: up to three rows high, the
// active pusher first.
Rectangle {
    id: root
    property bool isScrollBarVisible: false
    property bool isListViewInteractive: false
    property int count: listView.count

    signal signalAtTheTeacher(string userName, string userID)
    signal signalExchangeMicrophone(string userName, string userID, string userType)

    function positionViewAtBeginning() {
        listView.positionViewAtBeginning()
    }

    width: parent ? parent.width : 0
    height: (count < 4 ? count : 3) * 44
    Behavior on height { HxValueAnimation {} }

    ListView {
        id: listView
        objectName: "teacherListView"
        anchors.fill: parent
        clip: true
        interactive: root.isListViewInteractive
        model: HxChatKernel.teacherListViewHandler.teacherDatas

        ScrollBar.vertical: ScrollBar {
            anchors.right: parent.right
            anchors.rightMargin: 1
            width: 8
            visible: root.isScrollBarVisible
        }

        delegate: HxTeacherItem {
            width: listView.width
            chatUserName: modelData.userName
            chatUserID: modelData.userID
            chatMessageID: modelData.messageID
            chatUserType: modelData.userType
            chatHeadImage: modelData.headImage
            chatButtonText: modelData.buttonText
            chatActivePusher: HxChatKernel.activePusher

            onSignalHeadImageClicked: {
                // Nobody mentions himself.
                if (chatUserID !== HxChatKernel.userID)
                    root.signalAtTheTeacher(chatUserName, chatUserID)
            }
            onSignalExchangeButtonClicked: {
                root.signalExchangeMicrophone(chatUserName, chatUserID, chatUserType)
                modelData.buttonText = qsTranslate("QObject", "wait to exchange")
            }
        }
    }
}
