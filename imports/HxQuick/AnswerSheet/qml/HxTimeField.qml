import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// A minutes or seconds field: two digits at most, 0..59, its number taken
// on every edit.
TextField {
    id: root
    property int value: 0
    signal edited(int number)

    width: 88
    height: 40
    font.pixelSize: 20
    horizontalAlignment: TextInput.AlignHCenter
    verticalAlignment: TextInput.AlignVCenter
    validator: RegExpValidator { regExp: /[1-5]?[0-9]/ }
    text: String(value)
    onValueChanged: {
        if (parseInt(text) !== value)
            text = String(value)
    }
    onTextEdited: root.edited(text === "" ? 0 : parseInt(text))
    background: Rectangle {
        radius: 4
        border.width: 1
        border.color: root.activeFocus ? HxStyle.primaryColor : "#e5e5e5"
    }
}
