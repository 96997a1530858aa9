import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0

// The pass code field's own context menu: only pasting, since the field
// never gives its text away.
Popup {
    id: root
    objectName: "inputBoxMenu"
    property bool cutEnable: false
    property bool copyEnable: false
    property bool pasterEnable: true
    property bool pasteAvailable: true
    signal pasteOnClicked()

    width: 70
    height: 33 * ((cutEnable ? 1 : 0) + (copyEnable ? 1 : 0) + (pasterEnable ? 1 : 0))
    padding: 0
    background: HxShadowBox {
        color: "#ffffff"
        elevation: 2
        radius: 4
    }

    Rectangle {
        objectName: "pasteEntry"
        visible: root.pasterEnable
        width: parent.width
        height: 33
        color: pasteArea.containsMouse ? "#ffe6e0" : "transparent"
        Text {
            anchors.centerIn: parent
            text: qsTr("Paste")
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 12
            color: root.pasteAvailable ? "#0d152d" : HxStyle.accentBgColor
        }
        MouseArea {
            id: pasteArea
            anchors.fill: parent
            hoverEnabled: true
            enabled: root.pasteAvailable
            onClicked: {
                root.pasteOnClicked()
                root.close()
            }
        }
    }
}
