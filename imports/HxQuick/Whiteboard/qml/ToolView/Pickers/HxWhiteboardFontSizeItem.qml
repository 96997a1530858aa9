import QtQuick 2.12
import HxQuick.Controls 1.0

Item {
    id: root
    width: 26
    height: 26
    property url source
    property bool checked: false
    signal clicked()

    HxColorIcon {
        anchors.fill: parent
        source: root.source
        color: root.checked || mouse.pressed ? HxStyle.primaryColor : HxStyle.textColor
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
