import QtQuick 2.12

// A white card with a title row; its children (an HxCardBody) go below the title.
HxShadowBox {
    id: root
    property string titleText
    property int titleHeight: 56
    property int bodyHeight: 100
    property alias titleItem: title
    default property alias content: body.data
    color: "#ffffff"
    radius: 4
    elevation: 1
    implicitHeight: titleHeight + bodyHeight

    Text {
        id: title
        x: 24
        height: root.titleHeight
        verticalAlignment: Text.AlignVCenter
        text: root.titleText
        color: HxStyle.primaryText
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 16
        font.bold: true
    }
    Item {
        id: body
        y: root.titleHeight
        width: root.width
        height: root.height - root.titleHeight
    }
}
