import QtQuick 2.12
import HxQuick.ChatRoom 1.0

Item {
    property var kernel: HxChatKernel
    property alias view: loader.item

    Loader {
        id: loader
        width: parent.width
        source: "qrc:/HxQuick/ChatRoom/1.0/qml/HxTeacherView.qml"
    }
}
