import QtQuick 2.12
import HxQuick.ChatRoom 1.0

// The students' tab of the chat room window.
Rectangle {
    id: root
    property alias view: studentView
    width: 450
    height: 600
    HxStudentView {
        id: studentView
        objectName: "studentView"
        anchors.fill: parent
    }
}
