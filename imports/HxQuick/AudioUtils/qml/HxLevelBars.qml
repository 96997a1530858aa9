import QtQuick 2.12
import HxQuick.Controls 1.0

// Twenty level bars: bar i is lit while i * 5 is below `level` (0 to 100).
Row {
    id: root

    property int level: 0
    property bool active: true
    property int barWidth: 150

    spacing: 2

    Repeater {
        model: 20
        Rectangle {
            width: (root.barWidth - 19 * root.spacing) / 20
            height: 12
            radius: 2
            color: index * 5 < root.level ? (root.active ? HxStyle.primaryColor : "#bdbdbd") : "#ebebeb"
        }
    }
}
