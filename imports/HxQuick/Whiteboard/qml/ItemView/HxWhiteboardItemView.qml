import QtQuick 2.12
import HxQuick.Whiteboard 1.0

// The pages; each finished node is shown by the default delegate.
HxWhiteboardItemViewBase {
    id: root
    clip: true
    delegate: Component {
        HxWhiteboardItemDefault {}
    }
}
