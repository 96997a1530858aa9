import QtQuick 2.15
import HxQuick.Whiteboard 1.0

// The whiteboard page: its drawn pages in the student layer; the tool bar
// comes through `toolComponent` into the teacher's tool layer, and the
// pages and the drawing surface follow the tools of the bar made there.
//
// The tool bar is made in a context of its own: there its own properties
// named itemView and editView would hide ids of those names, hence the ids
// below.
Item {
    id: whiteboard
    signal closed()
    property QtObject toolView: null
    property Component toolComponent: HxWhiteboardToolView {
        id: tools
        editView: whiteboardDrawing
        itemView: whiteboardPages
        onClose: whiteboard.closed()
        Component.onCompleted: whiteboard.toolView = tools
        Component.onDestruction: {
            if (whiteboard.toolView === tools)
                whiteboard.toolView = null
        }
    }
    HxWhiteboardItemView {
        id: whiteboardPages
        anchors.fill: parent
        editView: whiteboardDrawing
        toolView: whiteboard.toolView
    }
    HxWhiteboardEditView {
        id: whiteboardDrawing
        anchors.fill: parent
        itemView: whiteboardPages
        toolView: whiteboard.toolView
    }
}
