import QtQuick 2.15

// Stands in for the page navigation: its background while nothing is open.
Item {
    id: root
    property var provider: null
    property Component backgrounpItem: null
    property int extraGap: 0
    readonly property bool itemActive: false
    signal togglePages(string direction)

    Loader {
        anchors.fill: parent
        sourceComponent: root.backgrounpItem
        active: !root.provider || root.provider.count === 0
    }
}
