import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The room's contacts; in edit mode rows can be deleted and added. The
// changes stay local until the view saves.
HxCard {
    id: root
    property var readyInfo
    property bool editing: false
    property bool adding: false
    titleText: qsTr("Contacts")
    bodyHeight: 36 + list.count * 36 + (editing ? 52 : 0) + 16

    onEditingChanged: adding = false

    function roleText(role) {
        switch (role) {
        case HxMasterUser.Assistant: return qsTr("Assistant")
        case HxMasterUser.Compere: return qsTr("Compere")
        case HxMasterUser.Teacher: return qsTr("Teacher")
        case HxMasterUser.Student: return qsTr("Student")
        }
        return qsTr("Unknown")
    }

    Column {
        x: 24
        y: 8
        width: parent.width - 48
        Row {
            height: 36
            Repeater {
                model: root.editing ? [qsTr("RoleName"), qsTr("NickName"), qsTr("Cellphone"), qsTr("Action")]
                                    : [qsTr("RoleName"), qsTr("NickName"), qsTr("Cellphone")]
                Text {
                    width: (root.width - 48) / 4
                    height: 36
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    font.pixelSize: 14
                    color: HxStyle.secondaryText
                }
            }
        }
        ListView {
            id: list
            width: parent.width
            height: count * 36
            interactive: false
            model: root.readyInfo.contactModel
            // The row is its own hover area, so the delete buttons inside
            // keep it hovered: a sibling area behind them lost the pointer
            // to the press and withdrew the confirmation it had just shown.
            delegate: MouseArea {
                id: row
                width: ListView.view.width
                height: 36
                property bool confirming: false
                readonly property real cell: width / 4
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                onContainsMouseChanged: if (!containsMouse) row.confirming = false
                Row {
                    Text { width: row.cell; height: 36; verticalAlignment: Text.AlignVCenter; font.pixelSize: 14
                        color: HxStyle.primaryText; text: root.roleText(modelData.userRole) }
                    Text { width: row.cell; height: 36; verticalAlignment: Text.AlignVCenter; font.pixelSize: 14
                        color: HxStyle.primaryText; text: modelData.nickName; elide: Text.ElideRight }
                    Text { width: row.cell; height: 36; verticalAlignment: Text.AlignVCenter; font.pixelSize: 14
                        color: HxStyle.primaryText; text: modelData.cellphoneNumber }
                    Item {
                        width: row.cell
                        height: 36
                        visible: root.editing
                        clip: true
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("delete")
                            font.pixelSize: 14
                            color: HxStyle.primaryColor
                            MouseArea { anchors.fill: parent; onClicked: row.confirming = true }
                        }
                        Rectangle {
                            width: 88
                            height: 36
                            x: row.confirming ? 0 : parent.width
                            Behavior on x { NumberAnimation { duration: 225; easing.type: Easing.OutCubic } }
                            color: HxStyle.dangerColor
                            Text { anchors.centerIn: parent; text: qsTr("Comfirm"); color: "#ffffff"; font.pixelSize: 14 }
                            MouseArea {
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: root.readyInfo.deleteContact(modelData.userId)
                            }
                        }
                    }
                }
            }
        }
        Item {
            visible: root.editing
            width: parent.width
            height: 52
            HxStrokedButton {
                visible: !root.adding
                y: 8
                width: 140
                height: 36
                text: qsTr("+ add contacts")
                onClicked: root.adding = true
            }
            Row {
                visible: root.adding
                y: 8
                spacing: 8
                HxComboBox {
                    id: roleBox
                    width: 120
                    height: 36
                    textRole: "text"
                    model: [{ text: qsTr("Teacher"), value: 1 }, { text: qsTr("Compere"), value: 2 },
                        { text: qsTr("Assistant"), value: 3 }]
                }
                Rectangle {
                    width: 140; height: 36; radius: 4; border.width: 1; border.color: HxStyle.alternateColor
                    HxTextField { id: nameField; anchors.fill: parent; maximumLength: 15 }
                }
                Rectangle {
                    width: 160; height: 36; radius: 4; border.width: 1; border.color: HxStyle.alternateColor
                    HxTextField {
                        id: phoneField
                        anchors.fill: parent
                        maximumLength: 30
                        validator: RegularExpressionValidator { regularExpression: /\d{0,11}/ }
                    }
                }
                HxStrokedButton {
                    width: 64; height: 36
                    text: qsTr("remove")
                    onClicked: { nameField.clear(); phoneField.clear(); root.adding = false }
                }
                HxRaisedButton {
                    width: 64; height: 36
                    text: qsTr("save")
                    enabled: phoneField.length >= 4 && nameField.text !== ""
                    onClicked: {
                        root.readyInfo.addContact(roleBox.model[roleBox.currentIndex].value, nameField.text,
                                                  phoneField.text)
                        nameField.clear()
                        phoneField.clear()
                        root.adding = false
                    }
                }
            }
        }
    }
}
