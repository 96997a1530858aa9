import QtQuick 2.12
import QtQuick.Controls 2.12
import HxQuick.Controls 1.0

// What the three entry panels share: the popup on its shadow box that closes
// once the mouse leaves it, the device rows with the tick on the selected
// one, and the window entries below dividers. Each window opens at the
// panel's left edge, its bottom 10 px above the panel's bottom.
Popup {
    id: root

    property string heading
    property var devices: []
    property string selectedName
    property string checkText
    property string settingsText
    property int settingsIndex: 0

    signal deviceClicked(int index)

    width: 300
    padding: 16
    background: HxShadowBox {
        elevation: 4
        radius: 4
    }

    function placeAndShow(loader) {
        var window = loader.find()
        if (!window)
            return null
        var bottomLeft = parent ? parent.mapToGlobal(x, y + height) : Qt.point(0, 0)
        window.x = bottomLeft.x
        window.y = bottomLeft.y - 10 - window.height
        loader.activate()
        root.close()
        return window
    }

    function openSettings() {
        var window = settingsLoader.find()
        if (window)
            window.currentIndex = root.settingsIndex
        placeAndShow(settingsLoader)
    }

    HxWindowLoader {
        id: settingsLoader
        source: "HxSettingsPage.qml"
    }
    property alias checkLoader: checkLoader
    HxWindowLoader {
        id: checkLoader
    }

    contentItem: Column {
        spacing: 0

        Text {
            height: 32
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.secondaryText
            text: root.heading
        }

        Repeater {
            model: root.devices
            delegate: Item {
                objectName: "deviceRow" + index
                width: 268
                height: 32
                HxColorIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 8
                    visible: modelData.deviceName === root.selectedName || modelData.deviceId === root.selectedName
                    source: "../icon/selected.svg"
                    color: HxStyle.primaryColor
                }
                Text {
                    x: 20
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    font.family: HxStyle.cmsFontFamily
                    color: HxStyle.primaryText
                    text: modelData.deviceName
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.deviceClicked(index)
                }
            }
        }

        Text {
            visible: root.devices.length === 0
            height: 32
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: "#bdbdbd"
            text: qsTr("no device")
        }

        Rectangle {
            visible: root.checkText !== ""
            width: 268
            height: 1
            color: HxStyle.alternateColor
        }

        Text {
            objectName: "checkEntry"
            visible: root.checkText !== ""
            width: 268
            height: 32
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.primaryText
            text: root.checkText
            MouseArea {
                anchors.fill: parent
                onClicked: root.placeAndShow(checkLoader)
            }
        }

        Rectangle {
            width: 268
            height: 1
            color: HxStyle.alternateColor
        }

        Text {
            objectName: "settingsEntry"
            width: 268
            height: 32
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.primaryText
            text: root.settingsText
            MouseArea {
                anchors.fill: parent
                onClicked: root.openSettings()
            }
        }
    }

    // The whole panel is watched for the mouse leaving it.
    MouseArea {
        parent: root.contentItem.parent
        anchors.fill: parent
        z: -1
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onExited: root.close()
    }
}
