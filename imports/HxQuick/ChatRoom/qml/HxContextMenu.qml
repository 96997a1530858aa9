import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// The small context menu of the boards; each owner shows the entries it needs.
Menu {
    id: root
    property string banMenuText: qsTr("ban")
    property string callMenuTexst: qsTr("call")
    property bool isCallMenuVisible: false
    property bool isAtMenuVisible: false
    property bool isDeleteMenuVisible: false
    property bool isCopyMenuVisible: false
    property bool isCutMenuVisible: false
    property bool isPasteMenuVisible: false
    property bool isBanMenuVisible: true
    property bool isOustMenuVisible: true
    property bool isCallMenuEnable: false
    property bool isCopyMenuEnable: false
    property bool isCutMenuEnable: false
    property bool isPasteMenuEnable: false
    readonly property bool containsMouse: callItem.hovered || atItem.hovered || banItem.hovered
                                          || oustItem.hovered || deleteItem.hovered || copyItem.hovered
                                          || cutItem.hovered || pasteItem.hovered
    signal signalCallMenuClicked()
    signal signalAtMenuClicked()
    signal signalBanMenuClicked()
    signal signalOustMenuClicked()
    signal signalDeleteMenuClicked()
    signal signalCopyMenuClicked()
    signal signalCutMenuClicked()
    signal signalPasteMenuClicked()

    visible: true
    width: 56
    padding: 0
    background: HxShadowBox { implicitWidth: 56; color: "white"; elevation: 2 }

    HxContextMenuItem {
        id: callItem
        objectName: "callMenuItem"
        text: root.callMenuTexst
        shown: root.isCallMenuVisible
        hasEnableFlag: true
        enabled: root.isCallMenuEnable
        onTriggered: root.signalCallMenuClicked()
    }
    HxContextMenuItem {
        id: atItem
        objectName: "atMenuItem"
        text: "@Ta"
        shown: root.isAtMenuVisible
        onTriggered: root.signalAtMenuClicked()
    }
    HxContextMenuItem {
        id: banItem
        objectName: "banMenuItem"
        text: root.banMenuText
        shown: root.isBanMenuVisible
        onTriggered: root.signalBanMenuClicked()
    }
    HxContextMenuItem {
        id: oustItem
        objectName: "oustMenuItem"
        text: qsTr("oust")
        shown: root.isOustMenuVisible
        onTriggered: root.signalOustMenuClicked()
    }
    HxContextMenuItem {
        id: deleteItem
        objectName: "deleteMenuItem"
        text: qsTr("delete")
        shown: root.isDeleteMenuVisible
        onTriggered: root.signalDeleteMenuClicked()
    }
    HxContextMenuItem {
        id: copyItem
        objectName: "copyMenuItem"
        text: qsTr("copy")
        shown: root.isCopyMenuVisible
        hasEnableFlag: true
        enabled: root.isCopyMenuEnable
        onTriggered: root.signalCopyMenuClicked()
    }
    HxContextMenuItem {
        id: cutItem
        objectName: "cutMenuItem"
        text: qsTr("cut")
        shown: root.isCutMenuVisible
        hasEnableFlag: true
        enabled: root.isCutMenuEnable
        onTriggered: root.signalCutMenuClicked()
    }
    HxContextMenuItem {
        id: pasteItem
        objectName: "pasteMenuItem"
        text: qsTr("paste")
        shown: root.isPasteMenuVisible
        hasEnableFlag: true
        enabled: root.isPasteMenuEnable
        onTriggered: root.signalPasteMenuClicked()
    }
}
