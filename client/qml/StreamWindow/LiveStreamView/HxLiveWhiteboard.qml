import QtQuick 2.15
import HxQuick.Whiteboard 1.0

// The whiteboard page: its drawn pages in the student layer; the tool bar
// comes through `toolComponent` into the teacher's tool layer.
Item {
    id: root
    signal closed()
    property Component toolComponent: HxWhiteboardToolView {
        editView: editView
        itemView: itemView
        onClose: root.closed()
    }
    HxWhiteboardItemView {
        id: itemView
        anchors.fill: parent
        editView: editView
    }
    HxWhiteboardEditView {
        id: editView
        anchors.fill: parent
        itemView: itemView
    }
}
