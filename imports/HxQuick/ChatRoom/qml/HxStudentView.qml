import QtQuick 2.12
import QtQuick.Controls 2.5
import QtQuick.Layouts 1.3
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0

// The student list: called and raised hands first, searchable by name or
// pinyin, with ban, oust and call in a context menu.
Rectangle {
    id: root
    readonly property alias grid: grid
    readonly property alias proxy: proxy
    anchors.fill: parent

    function callConnected() {
        return HxChatKernel.callStatus === "call_connecting" || HxChatKernel.callStatus === "call_connected"
    }
    // The student a menu or dialog acts on: the one its right click chose.
    // The menu and the dialogs take the focus from the grid, which clears
    // its current cell; a row removed meanwhile leaves null here.
    property QtObject targetStudent: null
    function currentStudent() {
        return targetStudent ? targetStudent : null
    }
    function banCurrent() {
        var student = currentStudent()
        if (student)
            HxChatKernel.banOneMessageInterface.slotSendMessage(student.userID, student.isBan)
    }
    function callCurrent() {
        var student = currentStudent()
        if (!student)
            return
        if (student.isCall !== 0) {
            hangUpDialog.show()
            return
        }
        if (callConnected())
            HxChatKernel.callMessageInterface.slotSendMessage("over")
        HxChatKernel.callerName = student.userName
        HxChatKernel.callerID = student.userID
        HxChatKernel.callStatus = "call_connecting"
        HxChatKernel.callMessageInterface.slotSendMessage("apply")
    }
    function oustCurrent() {
        var student = currentStudent()
        if (!student)
            return
        oustDialog.studentName = student.userName
        oustDialog.show()
    }

    HxSortFilterProxyModel {
        id: proxy
        objectName: "studentProxy"
        sourceModel: HxChatKernel.studentListViewHandler.studentDatas
        sorters: [
            RoleSorter { roleName: "modelData.isCall"; ascendingOrder: false },
            RoleSorter { roleName: "modelData.isHandsup"; ascendingOrder: false },
            // The earliest raised hand first; rows with the hand down all
            // hold 0 here and fall through to the name.
            RoleSorter { roleName: "modelData.handsupOrder" },
            StringSorter { roleName: "modelData.userName" }
        ]
        filters: AnyOf {
            RegExpFilter {
                roleName: "modelData.userName"
                pattern: ".*" + searchField.displayText + ".*"
                caseSensitivity: Qt.CaseInsensitive
            }
            RegExpFilter {
                roleName: "modelData.pinYin"
                pattern: ".*" + searchField.displayText + ".*"
                caseSensitivity: Qt.CaseInsensitive
            }
        }
    }

    Rectangle {
        id: searchBox
        objectName: "searchBox"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        height: countLine.visible ? 30 : 0
        visible: countLine.visible
        border.width: 1
        border.color: searchField.activeFocus ? HxStyle.primaryColor : "#e5e5e5"
        radius: 4
        HxColorIcon {
            id: searchIcon
            x: 8
            width: 15
            height: 15
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/HxQuick/ChatRoom/1.0/icons/student/Search.svg"
            color: "#b2b2b2"
        }
        TextField {
            id: searchField
            objectName: "searchField"
            anchors.left: searchIcon.right
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 14
            font.family: HxStyle.cmsFontFamily
            color: "#b2b2b2"
            background: null
            horizontalAlignment: TextInput.AlignLeft
            placeholderText: qsTr("please input student nickname")
        }
    }
    Item {
        id: countLine
        objectName: "countLine"
        anchors.top: searchBox.bottom
        width: parent.width
        visible: HxChatKernel.studentListViewHandler.count !== 0
        height: visible ? 46 : 0
        Text {
            objectName: "countText"
            x: 16
            y: 16
            text: HxChatKernel.studentListViewHandler.count + qsTr("person to listen")
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: "#737885"
        }
    }
    GridView {
        id: grid
        objectName: "studentGrid"
        anchors.top: countLine.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        currentIndex: -1
        model: proxy
        cellHeight: 32
        cellWidth: root.width > 320 ? 160 : root.width
        ScrollBar.vertical: ScrollBar { width: 8; anchors.right: parent.right; anchors.rightMargin: 1 }
        onActiveFocusChanged: if (!activeFocus) currentIndex = -1
        onContentYChanged: menuLoader.active = false
        delegate: HxStudentItem {
            id: cell
            property var myModelData: modelData
            objectName: "student_" + chatUserID
            width: grid.cellWidth
            chatUserName: modelData.userName
            chatPinYin: modelData.pinYin
            chatUserID: modelData.userID
            chatSystemType: modelData.systemType
            chatMessageID: modelData.messageID
            chatIsBan: modelData.isBan
            chatIsOust: modelData.isOust
            chatIsCall: modelData.isCall
            chatIsHandsup: modelData.isHandsup
            chatHandsupTime: modelData.handsupTime
            color: GridView.isCurrentItem ? "#ffe6e0" : "transparent"
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                preventStealing: pressedButtons & Qt.RightButton
                onClicked: {
                    grid.forceActiveFocus()
                    grid.currentIndex = index
                    if (mouse.button === Qt.RightButton) {
                        root.targetStudent = cell.myModelData
                        var at = mapToItem(grid, mouse.x, mouse.y)
                        menuLoader.open(at.x + 5, at.y + 100, cell)
                    }
                }
            }
        }
    }
    Text {
        objectName: "emptyTip"
        anchors.centerIn: parent
        visible: grid.count === 0
        text: qsTr("no student")
        font.pixelSize: 12
        font.family: HxStyle.cmsFontFamily
        color: "#737885"
    }

    Loader {
        id: menuLoader
        objectName: "menuLoader"
        active: false
        property real menuX
        property real menuY
        property var cell: null
        function open(x, y, cell) {
            menuX = x
            menuY = y
            menuLoader.cell = cell
            active = false
            active = true
        }
        // A Loader holds items only: the menu comes inside one.
        sourceComponent: Item {
          HxContextMenu {
            objectName: "studentMenu"
            parent: grid
            x: menuLoader.menuX
            y: menuLoader.menuY
            isCallMenuVisible: true
            isCallMenuEnable: menuLoader.cell.chatSystemType === "Android" || menuLoader.cell.chatSystemType === "iOS"
            callMenuTexst: menuLoader.cell.chatIsCall !== 0 ? qsTr("no call") : qsTr("call")
            banMenuText: menuLoader.cell.chatIsBan !== 0 ? qsTr("no ban") : qsTr("ban")
            onVisibleChanged: if (!visible) Qt.callLater(function() { menuLoader.active = false })
            onSignalBanMenuClicked: root.banCurrent()
            onSignalOustMenuClicked: root.oustCurrent()
            onSignalCallMenuClicked: root.callCurrent()
          }
        }
    }

    HxWarningDialog {
        id: oustDialog
        objectName: "oustDialog"
        property string studentName
        width: 560
        height: 224
        minimumWidth: 560
        minimumHeight: 224
        maximumWidth: 560
        maximumHeight: 224
        titleText: qsTr("are you sure to kick\"") + studentName + qsTr("\"out the classroom")
        bodyText: qsTr("after kick out,the student can not enter classroom again,please operate with caution")
        messageTextColor: HxStyle.primaryColor
        buttonText: [qsTr("cancel"), qsTr("oust")]
        onAccepted: {
            var student = root.currentStudent()
            if (student)
                HxChatKernel.oustMessageInterface.slotSendMessage(student.userID, student.isOust)
        }
    }
    HxWarningDialog {
        id: hangUpDialog
        objectName: "hangUpDialog"
        width: 560
        height: 224
        minimumWidth: 560
        minimumHeight: 224
        maximumWidth: 560
        maximumHeight: 224
        titleText: qsTr("are you sure to hang up the call?")
        bodyText: qsTr("after hang up,you can not talk to the student")
        buttonText: [qsTr("cancel"), qsTr("confirm")]
        onAccepted: {
            if (root.currentStudent() && root.callConnected()) {
                HxChatKernel.callMessageInterface.slotSendMessage("over")
                HxChatKernel.callStatus = "call_hangup"
            }
        }
    }
}
