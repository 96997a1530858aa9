import QtQuick 2.15
import HxQuick.Controls 1.0

// The QQ group: title and number together with an image or a web link,
// and the join keys in a box that folds.
HxCard {
    id: root
    property var operation
    property bool editing: false
    property bool unfolded: false
    property alias title: titleField.text
    property alias groupNumber: numberField.text
    property alias qrCode: qrItem.source
    property alias configWeb: webItem.text
    property alias configIOS: iosItem.text
    property alias configAndorid: androidItem.text
    readonly property bool hasKeys: configWeb !== "" || configIOS !== "" || configAndorid !== ""
    titleText: qsTr("qq group")
    bodyHeight: content.height + 24

    onEditingChanged: if (editing) unfolded = hasKeys

    function reset() {
        title = operation.qqTitle || ""
        groupNumber = operation.qqGroupNumber || ""
        qrCode = operation.qqQRCode || ""
        configWeb = operation.configWeb || ""
        configIOS = operation.configIOS || ""
        configAndorid = operation.configAndorid || ""
    }
    function changed() {
        return title !== (operation.qqTitle || "") || groupNumber !== (operation.qqGroupNumber || "")
            || qrCode !== (operation.qqQRCode || "") || configWeb !== (operation.configWeb || "")
            || configIOS !== (operation.configIOS || "") || configAndorid !== (operation.configAndorid || "")
    }
    function validate() {
        if (numberField.notDigits)
            return false
        var reachable = qrCode !== "" || configWeb !== ""
        if (title === "" && groupNumber === "" && (qrCode === "" || configWeb === ""))
            return true
        return title !== "" && groupNumber !== "" && reachable
    }
    function write() {
        operation.qqTitle = title
        operation.qqGroupNumber = groupNumber
        operation.qqQRCode = qrCode.indexOf("%") >= 0 ? decodeURIComponent(qrCode) : qrCode
        operation.configWeb = configWeb
        operation.configIOS = configIOS
        operation.configAndorid = configAndorid
    }

    Column {
        id: content
        x: 24
        y: 8
        width: parent.width - 48
        spacing: 12
        HxOperationField { id: titleField; label: qsTr("title:"); countVisible: true; editing: root.editing }
        HxOperationField { id: numberField; label: qsTr("group number:"); digitsOnly: true; editing: root.editing }
        HxOperationQRCodeItem { id: qrItem; editing: root.editing }
        Rectangle {
            visible: root.editing || root.hasKeys
            width: parent.width
            height: box.height + 24
            border.width: 1
            border.color: HxStyle.alternateColor
            radius: 4
            Column {
                id: box
                x: 12
                y: 12
                spacing: 8
                Row {
                    spacing: 16
                    Text { text: qsTr("Configure one-key plus group code"); font.pixelSize: 14; color: HxStyle.primaryText }
                    Item {
                        objectName: "advancedToggle"
                        visible: root.editing
                        width: toggle.width
                        height: toggle.height
                        Row {
                            id: toggle
                            spacing: 4
                            Text {
                                text: root.unfolded ? qsTr("Retract") : qsTr("Advanced")
                                font.pixelSize: 14
                                color: HxStyle.primaryColor
                            }
                            HxColorIcon {
                                objectName: "expandArrow"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 12
                                height: 12
                                source: "qrc:/ReadyPage/OperationView/res/expand.svg"
                                color: HxStyle.primaryColor
                                rotation: root.unfolded ? 90 : -90
                            }
                        }
                        MouseArea { anchors.fill: parent; onClicked: root.unfolded = !root.unfolded }
                    }
                }
                Column {
                    visible: root.editing ? root.unfolded : root.hasKeys
                    spacing: 8
                    HxOperationAddGroupItem { id: webItem; title: qsTr("student web client"); label: qsTr("link:"); editing: root.editing }
                    HxOperationAddGroupItem { id: iosItem; title: qsTr("student mobile client IOS"); label: qsTr("KEY:"); editing: root.editing }
                    HxOperationAddGroupItem { id: androidItem; title: qsTr("student mobile client ANDROID"); label: qsTr("KEY:"); editing: root.editing }
                }
            }
        }
    }
}
