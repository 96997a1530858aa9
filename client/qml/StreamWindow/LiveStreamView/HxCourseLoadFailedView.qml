import QtQuick 2.15
import HxQuick.Controls 1.0

// Shown when the open courseware cannot be shown; it takes the clicks.
Rectangle {
    id: root
    signal reload()
    color: "#31384c"
    MouseArea { anchors.fill: parent }
    Rectangle {
        anchors.centerIn: parent
        width: parent.width
        height: column.height + 48
        color: "#ffffff"
        Column {
            id: column
            anchors.centerIn: parent
            spacing: 8
            Text { text: qsTr("Course Open Failed"); font.pixelSize: 24; font.bold: true; color: HxStyle.primaryText }
            Text { text: qsTr("Please try the following solutions:"); color: HxStyle.secondaryText }
            Text { text: qsTr("1. Click Reload and try to open it again;"); color: HxStyle.secondaryText }
            Text {
                text: qsTr("2. Please save the courseware in. ppt format or export it to. PDF using office software and try uploading again.")
                color: HxStyle.secondaryText
            }
            HxRaisedButton {
                text: qsTr("reload")
                onClicked: root.reload()
            }
        }
    }
}
