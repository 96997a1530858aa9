import QtQuick 2.12
import HxQuick.Controls 1.0

// A section title or a chapter of a course card.
Item {
    id: root
    property var node
    signal warning(string text)
    readonly property bool isTitle: node && node.id.indexOf("titleItem") !== -1
    height: isTitle ? (node.path === "" ? 10 : 60) : 60

    Rectangle {
        visible: root.isTitle
        x: 24
        width: parent.width - 48
        height: 1
        color: "#f0f0f0"
    }
    Text {
        visible: root.isTitle
        x: 24
        width: parent.width - 48
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: root.node ? root.node.path : ""
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 14
        font.bold: true
        color: "#898D92"
        elide: Text.ElideRight
    }

    Text {
        visible: !root.isTitle
        x: 40
        width: parent.width - 200
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: root.node ? root.node.name : ""
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 14
        color: HxStyle.primaryText
        elide: Text.ElideRight
    }
    HxStrokedButton {
        id: study
        visible: !root.isTitle
        anchors.right: parent.right
        anchors.rightMargin: 40
        anchors.verticalCenter: parent.verticalCenter
        height: 30
        font.pixelSize: 12
        text: qsTr("Study")
        enabled: root.node && root.node.type !== "0"
        onClicked: {
            if (root.node.checkExpiredDate())
                root.warning(qsTr("The course has expired"))
            else
                root.coursesOpen(root.node.id)
        }
    }
    // A disabled button takes no hover: this area beside it watches instead.
    MouseArea {
        id: disabledHover
        anchors.fill: study
        visible: !root.isTitle && !study.enabled
        hoverEnabled: true
        HxToolTip {
            visible: disabledHover.containsMouse
            delay: 0
            text: qsTr("Not supported, please handle in web")
        }
    }
    function coursesOpen(id) {
        var item = root.parent
        while (item && item.open === undefined)
            item = item.parent
        if (item)
            item.open(id)
    }
}
