import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.ChatRoom 1.0

// The room's speak interval and ban-all switch. Both follow the server: a
// click asks for the change, and the controls move when the answer comes.
Popup {
    id: root
    property bool isNoAutoClose: false
    signal signalSpeakInterval(int value)
    signal signalBanAll(int status)

    width: 177
    height: 70
    padding: 0
    visible: false
    closePolicy: isNoAutoClose ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: HxShadowBox { color: "white"; elevation: 2; radius: 4 }

    function showSpeakInterval(seconds) {
        intervalBox.checked = seconds !== 0
        spinBox.enabled = seconds !== 0
        if (seconds !== 0)
            spinBox.value = seconds
    }
    function sendSpeakInterval(seconds) {
        HxChatKernel.speakIntervalMessageInterface.slotSendMessage({"speakInterval": seconds})
    }

    Component.onCompleted: {
        HxChatKernel.getBanAllData.slotQueryBanAllData()
        HxChatKernel.getSpeakIntervalData.slotQuerySpeakIntervalData()
    }
    Connections {
        target: HxChatKernel.getBanAllData
        function onSignalBanAllData(data) { banAllBox.checked = data !== 0 }
    }
    Connections {
        target: HxChatKernel.getSpeakIntervalData
        function onSignalSpeakIntervalData(data) { root.showSpeakInterval(data) }
    }
    Connections {
        target: HxChatKernel.banAllMessageInterface
        function onSignalMessageReceived(message) {
            banAllBox.checked = !!message["isBanAll"]
            root.signalBanAll(message["isBanAll"] ? 1 : 0)
        }
    }
    Connections {
        target: HxChatKernel.speakIntervalMessageInterface
        function onSignalMessageReceived(message) {
            var seconds = Number(message["speakInterval"]) || 0
            root.showSpeakInterval(seconds)
            root.signalSpeakInterval(seconds)
        }
    }

    contentItem: Item {
        HxCheckBox {
            id: intervalBox
            objectName: "speakIntervalBox"
            x: 16
            y: 11
            text: qsTr("speak interval")
            onSignalCheckedChanged: root.sendSpeakInterval(checked ? spinBox.value : 0)
        }
        HxSpinBox {
            id: spinBox
            objectName: "speakIntervalSpin"
            x: 97
            y: 7
            onSignalAdd: root.sendSpeakInterval(newValue)
            onSignalMinus: root.sendSpeakInterval(newValue)
        }
        HxCheckBox {
            id: banAllBox
            objectName: "banAllBox"
            x: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 11
            text: qsTr("ban all")
            onSignalCheckedChanged: HxChatKernel.banAllMessageInterface.slotSendMessage({"isBanAll": checked})
        }
    }
}
