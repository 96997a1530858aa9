import QtQuick 2.12

// What every text button of the module shares: a label inside paddings, the
// pointer state and a clicked() that only an enabled, interactive button sends.
Rectangle {
    id: root
    property string text
    property alias font: label.font
    property color textColor: HxStyle.primaryText
    property real padding: 0
    property real leftPadding: 16
    property real rightPadding: 16
    property real topPadding: 4
    property real bottomPadding: 4
    property bool interactive: true
    property alias label: label
    readonly property alias containsMouse: mouse.containsMouse
    readonly property alias pressed: mouse.pressed
    signal clicked()

    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: label.implicitHeight + topPadding + bottomPadding
    radius: 4
    opacity: enabled ? 1 : 0.6

    Text {
        id: label
        anchors.fill: parent
        anchors.leftMargin: root.leftPadding
        anchors.rightMargin: root.rightPadding
        anchors.topMargin: root.topPadding
        anchors.bottomMargin: root.bottomPadding
        text: root.text
        color: root.textColor
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 14
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled && root.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            if (root.enabled && root.interactive)
                root.clicked()
        }
    }
}
