import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0

// A text link; the kernel decides whether the address may be opened.
Text {
    id: root
    property url linkUrl
    textFormat: Text.PlainText
    font.family: HxStyle.cmsFontFamily
    font.pixelSize: 14
    font.underline: mouse.containsMouse
    color: mouse.containsMouse ? "#FF0000" : "#14A2DC"
    elide: Text.ElideRight
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: HxKernel.openUrl(root.linkUrl)
    }
}
