import QtQuick 2.15
import HxQuick.Controls 1.0

// The Weibo account: title, UID and link, all or none.
HxCard {
    id: root
    property var operation
    property bool editing: false
    property alias title: titleField.text
    property alias uid: uidField.text
    property alias link: linkField.text
    titleText: qsTr("weibo")
    bodyHeight: 150

    function reset() {
        title = operation.wbTitle || ""
        uid = operation.wbUID || ""
        link = operation.wbLink || ""
    }
    function changed() {
        return title !== (operation.wbTitle || "") || uid !== (operation.wbUID || "")
            || link !== (operation.wbLink || "")
    }
    function validate() {
        if (uidField.notDigits)
            return false
        var set = (title !== "") + (uid !== "") + (link !== "")
        return set === 0 || set === 3
    }
    function write() {
        operation.wbTitle = title
        operation.wbUID = uid
        operation.wbLink = link
    }

    Column {
        x: 24
        y: 8
        spacing: 12
        HxOperationField {
            id: titleField
            label: qsTr("title:")
            countVisible: true
            editing: root.editing
        }
        // The help icon stands left of the label, outside the column, so the
        // field lines up with the others.
        Row {
            x: -20
            spacing: 4
            HxColorIcon {
                objectName: "weiboUidHelp"
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: "qrc:/ReadyPage/OperationView/res/weiboUID.svg"
                color: uidHelp.containsMouse ? HxStyle.primaryColor : HxStyle.secondaryText
                MouseArea { id: uidHelp; anchors.fill: parent; hoverEnabled: true }
                HxTransparentTips {
                    y: parent.height + 4
                    x: (parent.width - width) / 2
                    visible: uidHelp.containsMouse
                    bgColor: "#e6484d5c"
                    contentFontSize: 12
                    contentString: qsTr("The UID is the number that follows the site address in the browser's address bar after you sign in on a PC")
                }
            }
            HxOperationField {
                id: uidField
                objectName: "weiboUidField"
                label: qsTr("weiboUID:")
                digitsOnly: true
                editing: root.editing
            }
        }
        HxOperationField {
            id: linkField
            label: qsTr("weiboLink:")
            maxLength: 200
            editing: root.editing
        }
    }
}
