import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0

// The @-mention picker: the students matching what follows the "@" on the
// discussion board, the staff on the administration board.
Popup {
    id: root
    property bool isFromDiscussBoard: true
    property string inputText: ""
    // Rows counted on the model: a closed popup's list is in no window and
    // updates its own count only once shown.
    readonly property int count: rows.count
    signal signalItemClicked(string name, string id)

    function keyUpPressed() {
        if (list.currentIndex > 0)
            list.currentIndex = list.currentIndex - 1
    }
    function keyDownPressed() {
        if (list.currentIndex < count - 1)
            list.currentIndex = list.currentIndex + 1
    }
    function keyEnterOrReturnPressed() {
        if (list.currentItem)
            list.currentItem.choose()
    }

    width: 200
    height: 44 * Math.min(count, 6)
    padding: 0
    // Shown only with at least one row.
    function showRows() {
        list.currentIndex = count > 0 ? 0 : -1
        if (count > 0)
            open()
        else
            close()
    }
    Component.onCompleted: showRows()
    onCountChanged: Qt.callLater(showRows) // not inside the model's own change
    background: HxShadowBox { color: "white"; elevation: 2; radius: 4 }

    HxSortFilterProxyModel {
        id: students
        sourceModel: root.isFromDiscussBoard ? HxChatKernel.studentListViewHandler.studentDatas : null
        sorters: StringSorter { roleName: "modelData.userName" }
        filters: AnyOf {
            RegExpFilter {
                roleName: "modelData.userName"
                pattern: ".*" + root.inputText + ".*"
                caseSensitivity: Qt.CaseInsensitive
            }
            RegExpFilter {
                roleName: "modelData.pinYin"
                pattern: ".*" + root.inputText + ".*"
                caseSensitivity: Qt.CaseInsensitive
            }
        }
    }
    HxSortFilterProxyModel {
        id: teachers
        sourceModel: root.isFromDiscussBoard ? null : HxChatKernel.teacherListViewHandlerWhenAt.teacherDatas
    }
    readonly property var rows: isFromDiscussBoard ? students : teachers
    contentItem: ListView {
        id: list
        objectName: "atList"
        clip: true
        currentIndex: 0
        model: root.rows
        ScrollBar.vertical: ScrollBar { width: 8 }
        delegate: Rectangle {
            readonly property string userName: modelData.userName
            readonly property string userID: modelData.userID
            function choose() {
                root.signalItemClicked(userName, userID)
                root.close()
            }
            objectName: "atRow_" + userID
            width: list.width
            height: 44
            color: ListView.isCurrentItem ? "#ffe6e0" : "transparent"
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.isFromDiscussBoard ? modelData.userName
                                              : modelData.userName + qsTr("(") + modelData.userType + qsTr(")")
                font.pixelSize: 12
                color: "#0d152d"
                elide: Text.ElideRight
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onEntered: list.currentIndex = index
                onClicked: parent.choose()
            }
        }
    }
}
