import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// Today's remembered room pass codes, under the pass code field. The pass
// codes stay masked: a click puts the chosen one into the field.
Popup {
    id: root
    objectName: "historyPasswordList"
    signal signalItemClicked(string password)

    readonly property int rowHeight: 26
    width: 260
    height: rowHeight * Math.min(list.count, 4)
    padding: 0
    background: HxShadowBox {
        color: "#ffffff"
        elevation: 2
        radius: 4
    }

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        model: HxKernel.historyPassword.passwordDatas
        ScrollBar.vertical: ScrollBar { width: 8 }
        delegate: Rectangle {
            id: row
            width: ListView.view.width
            height: root.rowHeight
            color: ListView.isCurrentItem ? "#ffe6e0" : "transparent"
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.right: timeText.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: modelData.roomid + "(" + "\u2022\u2022\u2022\u2022\u2022\u2022" + ")"
                elide: Text.ElideRight
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 12
                color: "#737885"
            }
            Text {
                id: timeText
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: modelData.time
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 12
                color: "#b2b6bf"
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onEntered: list.currentIndex = index
                onClicked: {
                    root.signalItemClicked(modelData.password)
                    root.close()
                }
            }
        }
    }
}
