import QtQuick 2.12
import HxQuick.Controls 1.0

// A check mark with its label, in the primary colour while on.
Item {
    id: root

    property bool checked: false
    property alias text: label.text

    signal toggled

    width: row.width
    height: row.height

    Row {
        id: row
        spacing: 6
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            sourceSize: Qt.size(12, 12)
            source: root.checked ? "../icon/checked.svg" : "../icon/unChecked.svg"
        }
        Text {
            id: label
            font.pixelSize: 14
            font.family: HxStyle.cmsFontFamily
            color: root.checked ? HxStyle.primaryColor : HxStyle.primaryText
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.toggled()
    }
}
