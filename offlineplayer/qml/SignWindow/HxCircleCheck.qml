import QtQuick 2.12
import HxQuick.Controls 1.0

// A round check mark with its label; the owner flips `checked` on click.
Item {
    id: root
    property alias text: label.text
    property bool checked: false
    signal clicked()
    width: row.width
    height: 24
    Row {
        id: row
        spacing: 6
        anchors.verticalCenter: parent.verticalCenter
        Rectangle {
            width: 16
            height: 16
            radius: 8
            anchors.verticalCenter: parent.verticalCenter
            color: root.checked ? HxStyle.primaryColor : "#ffffff"
            border.color: root.checked ? HxStyle.primaryColor : "#c0c3cc"
            Rectangle {
                width: 6
                height: 6
                radius: 3
                anchors.centerIn: parent
                color: "#ffffff"
                visible: root.checked
            }
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 14
            color: HxStyle.secondaryText
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
