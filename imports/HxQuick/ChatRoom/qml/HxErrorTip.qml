import QtQuick 2.12
import HxQuick.Controls 1.0

// A one-line warning band above an input; its owner hides it again.
Rectangle {
    id: root
    property alias text: label.text
    function show(tip) {
        label.text = tip
        visible = true
    }
    visible: false
    height: visible ? 28 : 0
    color: "#ffe9e1"
    Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: HxStyle.primaryColor }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: HxStyle.primaryColor }
    Text {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
        color: "#484d5c"
        elide: Text.ElideRight
    }
}
