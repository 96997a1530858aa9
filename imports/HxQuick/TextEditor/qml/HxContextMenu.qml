import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// The editor's right-click menu: copy and cut while text is selected, paste
// while the clipboard holds something the editor takes.
Menu {
    id: root

    property bool canCopy: false
    property bool canPaste: false

    signal signalCopyMenuClicked()
    signal signalCutMenuClicked()
    signal signalPasteMenuClicked()

    width: 56
    padding: 0
    background: HxShadowBox {
        implicitWidth: 56
        color: "#ffffff"
        elevation: 2
    }

    HxContextMenuItem {
        objectName: "copyItem"
        text: qsTr("copy")
        enabled: root.canCopy
        onTriggered: root.signalCopyMenuClicked()
    }
    HxContextMenuItem {
        objectName: "cutItem"
        text: qsTr("cut")
        enabled: root.canCopy
        onTriggered: root.signalCutMenuClicked()
    }
    HxContextMenuItem {
        objectName: "pasteItem"
        text: qsTr("paste")
        enabled: root.canPaste
        onTriggered: root.signalPasteMenuClicked()
    }
}
