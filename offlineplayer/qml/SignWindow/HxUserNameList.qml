import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// The remembered user names under the name field; a click picks one.
Popup {
    id: root
    property alias model: list.model
    signal chosen(string name)
    width: 260
    height: Math.min(list.count, 4) * 35 + 8
    padding: 4
    background: HxShadowBox {
        color: "#ffffff"
        elevation: 2
        radius: 4
    }
    ListView {
        id: list
        anchors.fill: parent
        clip: true
        delegate: Rectangle {
            width: ListView.view.width
            height: 35
            color: mouse.containsMouse ? "#F5F5F5" : "transparent"
            Text {
                x: 50
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 60
                textFormat: Text.PlainText
                text: modelData
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 14
                color: HxStyle.primaryText
                elide: Text.ElideRight
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    root.chosen(modelData)
                    root.close()
                }
            }
        }
    }
}
