import QtQuick 2.12
import HxQuick.OfflinePlayer 1.0

// A picture that opens `linkUrl` through the kernel's check when clicked.
Image {
    id: root
    property url imageUrl
    property url linkUrl
    readonly property alias containsMouse: mouse.containsMouse
    source: imageUrl
    asynchronous: true
    fillMode: Image.PreserveAspectCrop
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: HxKernel.openUrl(root.linkUrl)
    }
}
