import QtQuick 2.15
import HxQuick.Controls 1.0

// A labelled text field of a promotion card. A digits-only field is
// checked when it loses the focus; focusing it again clears the flag.
Row {
    id: root
    property string label
    property alias text: field.inputString
    property int maxLength: 15
    property bool digitsOnly: false
    property bool countVisible: false
    property bool editing: false
    property bool flagged: false
    property string flagText
    readonly property bool notDigits: flagged && flagText === qsTr("only numbers")
    spacing: 8
    height: 36

    function flag(message) {
        flagText = message
        flagged = true
    }

    onEditingChanged: if (!editing) flagged = false

    Text {
        width: 150
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        font.pixelSize: 14
        color: HxStyle.secondaryText
    }
    HxOverrunHintTextField {
        id: field
        width: 300
        height: 36
        enabled: root.editing
        maxLength: root.maxLength
        countVisible: root.countVisible
        abnormal: root.flagged
        errorString: root.flagged ? root.flagText : qsTr("The max length is %1").arg(root.maxLength)
        textField.onActiveFocusChanged: {
            if (textField.activeFocus)
                root.flagged = false
            else if (root.digitsOnly && field.inputString !== "" && !/^[0-9]+$/.test(field.inputString))
                root.flag(qsTr("only numbers"))
        }
    }
}
