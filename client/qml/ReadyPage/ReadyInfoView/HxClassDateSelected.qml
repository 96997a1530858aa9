import QtQuick 2.15
import HxQuick.Controls 1.0

// A month calendar from today to the same day a year later; the weeks
// start on Monday.
Item {
    id: root
    property date selectedDate: new Date()
    property date shownMonth: new Date(selectedDate.getFullYear(), selectedDate.getMonth(), 1)
    readonly property date firstDay: {
        var now = new Date()
        return new Date(now.getFullYear(), now.getMonth(), now.getDate())
    }
    readonly property date lastDay: new Date(firstDay.getFullYear() + 1, firstDay.getMonth(), firstDay.getDate())
    width: 220
    height: 230

    function step(months) {
        shownMonth = new Date(shownMonth.getFullYear(), shownMonth.getMonth() + months, 1)
    }
    function dayAt(index) {
        var offset = (shownMonth.getDay() + 6) % 7
        return new Date(shownMonth.getFullYear(), shownMonth.getMonth(), index - offset + 1)
    }
    function sameDay(a, b) {
        return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
    }

    Row {
        id: title
        width: parent.width
        height: 28
        Text { width: 24; text: "\u2039"; font.pixelSize: 18; horizontalAlignment: Text.AlignHCenter
            MouseArea { anchors.fill: parent; onClicked: root.step(-1) } }
        Text {
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            text: root.shownMonth.getFullYear() + "-" + (root.shownMonth.getMonth() + 1)
            font.pixelSize: 14
            color: HxStyle.primaryText
        }
        Text { width: 24; text: "\u203A"; font.pixelSize: 18; horizontalAlignment: Text.AlignHCenter
            MouseArea { anchors.fill: parent; onClicked: root.step(1) } }
    }
    Grid {
        anchors.top: title.bottom
        columns: 7
        Repeater {
            model: [qsTr("Monday"), qsTr("Tuesday"), qsTr("Wednesday"), qsTr("Thursday"), qsTr("Friday"),
                qsTr("Saturday"), qsTr("Sunday")]
            Text { width: 220 / 7; height: 24; text: modelData; horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12; color: HxStyle.secondaryText }
        }
        Repeater {
            model: 42
            Item {
                readonly property date day: root.dayAt(index)
                readonly property bool selectable: day >= root.firstDay && day <= root.lastDay
                readonly property bool selected: root.sameDay(day, root.selectedDate)
                width: 220 / 7
                height: 25
                Rectangle {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    radius: 11
                    color: parent.selected ? "#FF5722" : "transparent"
                }
                Text {
                    anchors.centerIn: parent
                    text: parent.day.getDate()
                    font.pixelSize: 12
                    color: parent.selected ? "#ffffff" : !parent.selectable ? "#dddddd"
                         : parent.day.getMonth() === root.shownMonth.getMonth() ? HxStyle.primaryText : HxStyle.secondaryText
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: parent.selectable
                    onClicked: root.selectedDate = parent.day
                }
            }
        }
    }
}
