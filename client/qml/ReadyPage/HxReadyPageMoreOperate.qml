import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.settings 1.0
import HxQuick.Controls 1.0

// The side bar's small menu. The two web addresses are settings of the
// program ([ReadyPage] downloadClientUrl and instructionsUrl).
Popup {
    id: root
    objectName: "moreOperateMenu"
    signal switchRoomClicked()

    width: 100
    height: 96
    padding: 0
    background: HxShadowBox {
        color: "#ffffff"
        elevation: 2
        radius: 4
    }

    Settings {
        id: settings
        category: "ReadyPage"
        property string downloadClientUrl: "https://www.mivon.example/teacher/download"
        property string instructionsUrl: "https://www.mivon.example/teacher/instructions"
    }

    Column {
        anchors.fill: parent
        Repeater {
            model: [
                { text: qsTr("Download Client"), name: "downloadClient" },
                { text: qsTr("Instructions"), name: "instructions" },
                { text: qsTr("Switch Room"), name: "switchRoom" }
            ]
            Rectangle {
                objectName: modelData.name
                width: root.width
                height: 32
                color: area.containsMouse ? "#ffe6e0" : "transparent"
                Text {
                    x: 15
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.text
                    font.family: HxStyle.cmsFontFamily
                    font.pixelSize: 14
                    color: HxStyle.primaryText
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        if (index === 0)
                            HxControls.openUrl(settings.downloadClientUrl)
                        else if (index === 1)
                            HxControls.openUrl(settings.instructionsUrl)
                        else
                            root.switchRoomClicked()
                        root.close()
                    }
                }
            }
        }
    }
}
