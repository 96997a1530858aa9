import QtQuick 2.12
import HxQuick.Controls 1.0

// The device settings: four tabs, of which only the current one's page
// exists, so leaving a tab ends what it was doing.
HxDialog {
    id: root

    property int currentIndex: 0
    readonly property var tabFiles: ["HxMicroSettingPage.qml", "HxSpeakerSettingPage.qml",
        "HxCameraSettingPage.qml", "HxStatisticsSettingPage.qml"]
    property alias page: pageLoader.item

    title: qsTr("Setting")
    width: 460
    height: currentIndex === 3 ? 524 : 400
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    Item {
        id: column
        width: 82
        height: parent.height

        Repeater {
            id: buttons
            model: [qsTr("microphone"), qsTr("speaker"), qsTr("camera"), qsTr("statistics")]
            delegate: HxSettingButton {
                objectName: "tab" + index
                y: 24 + index * (height + 30)
                text: modelData
                selected: root.currentIndex === index
                onClicked: root.currentIndex = index
            }
        }

        Rectangle {
            id: bar
            width: 4
            height: buttons.itemAt(root.currentIndex) ? buttons.itemAt(root.currentIndex).height : 0
            y: buttons.itemAt(root.currentIndex) ? buttons.itemAt(root.currentIndex).y : 24
            color: HxStyle.primaryColor
            Behavior on y {
                NumberAnimation {
                    duration: 225
                    easing.type: Easing.OutCubic
                }
            }
        }

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: HxStyle.alternateColor
        }
    }

    Loader {
        id: pageLoader
        anchors.left: column.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        asynchronous: true
        source: root.tabFiles[root.currentIndex]
    }
}
