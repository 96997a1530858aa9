import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0

// A date and time as "yyyy-MM-dd hh:mm": a framed text that opens a
// calendar and a time entry below it.
Rectangle {
    id: root
    property string text
    signal chosen(string value)
    height: 36
    radius: 4
    border.width: 1
    border.color: HxStyle.alternateColor

    function pad(value) {
        return value < 10 ? "0" + value : "" + value
    }

    Text {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        font.pixelSize: 14
        color: HxStyle.primaryText
    }
    Text {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: "\u25F7"
        color: HxStyle.secondaryText
    }
    MouseArea {
        anchors.fill: parent
        onClicked: popup.openWith(root.text)
    }

    Popup {
        id: popup
        y: root.height + 2
        padding: 8
        background: HxShadowBox { color: "#ffffff"; elevation: 2; radius: 4 }
        // The note answers an ok with a bad minute; it is not shown before.
        property bool refused: false

        function openWith(text) {
            var parts = text.match(/^(\d+)-(\d+)-(\d+) (\d+):(\d+)$/)
            var when = parts ? new Date(+parts[1], +parts[2] - 1, +parts[3], +parts[4], +parts[5]) : new Date()
            calendar.selectedDate = when
            calendar.shownMonth = new Date(when.getFullYear(), when.getMonth(), 1)
            time.hour = root.pad(when.getHours())
            time.minute = root.pad(when.getMinutes())
            refused = false
            open()
        }

        Column {
            spacing: 8
            HxClassDateSelected { id: calendar }
            HxTimeSelected { id: time }
            Row {
                spacing: 8
                HxRaisedButton {
                    objectName: "okButton"
                    width: 60
                    height: 32
                    text: qsTr("ok")
                    onClicked: {
                        var minute = parseInt(time.minute, 10) || 0
                        if (minute % 5 !== 0) {
                            popup.refused = true
                            return
                        }
                        var day = calendar.selectedDate
                        var hour = parseInt(time.hour, 10) || 0
                        var when = new Date(day.getFullYear(), day.getMonth(), day.getDate(), hour, minute)
                        root.chosen(when.getFullYear() + "-" + root.pad(when.getMonth() + 1) + "-"
                                    + root.pad(when.getDate()) + " " + root.pad(when.getHours()) + ":"
                                    + root.pad(when.getMinutes()))
                        popup.close()
                    }
                }
                Text {
                    objectName: "multipleOfFive"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: popup.refused && (parseInt(time.minute, 10) || 0) % 5 !== 0
                    text: qsTr("input multiple of 5")
                    font.pixelSize: 12
                    color: "#df3c39"
                }
            }
        }
    }
}
