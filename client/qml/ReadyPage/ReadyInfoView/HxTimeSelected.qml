import QtQuick 2.15
import HxQuick.Controls 1.0

// Hour and minute, two digits each, with arrows; the minute arrows move
// in steps of five.
Row {
    id: root
    property string hour: "00"
    property string minute: "00"
    spacing: 8

    function pad(value) {
        return value < 10 ? "0" + value : "" + value
    }
    function stepHour(delta) {
        var value = parseInt(hour, 10) || 0
        hour = pad(Math.min(23, Math.max(0, value + delta)))
    }
    function stepMinute(delta) {
        var value = parseInt(minute, 10) || 0
        if (value % 5 !== 0)
            value -= value % 5
        else
            value = Math.min(55, Math.max(0, value + delta))
        minute = pad(value)
    }

    Repeater {
        model: 2
        Row {
            spacing: 2
            Rectangle {
                width: 36
                height: 28
                radius: 4
                border.width: 1
                border.color: HxStyle.alternateColor
                TextInput {
                    objectName: index === 0 ? "hourField" : "minuteField"
                    anchors.fill: parent
                    horizontalAlignment: TextInput.AlignHCenter
                    verticalAlignment: TextInput.AlignVCenter
                    maximumLength: 2
                    validator: RegularExpressionValidator { regularExpression: /\d{0,2}/ }
                    text: index === 0 ? root.hour : root.minute
                    onTextEdited: if (index === 0) root.hour = text; else root.minute = text
                    font.pixelSize: 14
                }
            }
            Column {
                Text { text: "\u25B4"; font.pixelSize: 12
                    MouseArea { anchors.fill: parent; onClicked: index === 0 ? root.stepHour(1) : root.stepMinute(5) } }
                Text { text: "\u25BE"; font.pixelSize: 12
                    MouseArea { anchors.fill: parent; onClicked: index === 0 ? root.stepHour(-1) : root.stepMinute(-5) } }
            }
        }
    }
}
