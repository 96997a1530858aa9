import QtQuick 2.12

// The body of an HxCard: the area under its title.
Item {
    anchors.fill: parent
    anchors.leftMargin: 24
    anchors.rightMargin: 24
}
