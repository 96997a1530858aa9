import QtQuick 2.15

// Stands in for the document display: its background while nothing is open.
Item {
    id: root
    property var provider: null
    property Component backgrounpItem: null
    property var editView: null
    property var toolView: null
    readonly property real coursewareHeight: 0
    signal slidingPages(string direction)

    Loader {
        anchors.fill: parent
        sourceComponent: root.backgrounpItem
        active: !root.provider || root.provider.count === 0
    }
}
