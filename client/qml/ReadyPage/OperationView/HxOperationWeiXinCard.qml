import QtQuick 2.15
import HxQuick.Controls 1.0

// The WeChat public account: a name and a QR image, both or neither.
HxCard {
    id: root
    property var operation
    property bool editing: false
    property alias title: titleField.text
    property alias qrCode: qrItem.source
    titleText: qsTr("weixin public number")
    bodyHeight: 150

    function reset() {
        title = operation.wxTitle || ""
        qrCode = operation.wxQRCode || ""
    }
    function changed() {
        return title !== (operation.wxTitle || "") || qrCode !== (operation.wxQRCode || "")
    }
    function validate() {
        if ((title === "") === (qrCode === ""))
            return true
        if (title === "")
            titleField.flag(qsTr("Public Number Name Can't Be Empty"))
        else
            qrItem.errorShown = true
        return false
    }
    function write() {
        operation.wxTitle = title
        operation.wxQRCode = qrCode.indexOf("%") >= 0 ? decodeURIComponent(qrCode) : qrCode
    }

    Column {
        x: 24
        y: 8
        spacing: 12
        HxOperationField {
            id: titleField
            label: qsTr("public number name:")
            countVisible: true
            editing: root.editing
        }
        HxOperationQRCodeItem {
            id: qrItem
            editing: root.editing
            errorText: qsTr("QRCode cannot be empty")
        }
    }
}
