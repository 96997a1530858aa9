import QtQuick 2.12
import HxQuick.ChatRoom 1.0

// Hosts one chat QML file (a board, a control or a popup) with the module's
// kernel.
Item {
    id: root
    property var kernel: HxChatKernel
    property string source
    property var properties: ({})
    property QtObject board: null
    width: 450
    height: 600

    onSourceChanged: {
        var component = Qt.createComponent(source)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return
        }
        board = component.createObject(holder, properties)
        if (board && board.anchors !== undefined && board.width === 0)
            board.anchors.fill = holder
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
