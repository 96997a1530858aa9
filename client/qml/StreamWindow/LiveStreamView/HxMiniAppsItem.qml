import QtQuick 2.15
import HxQuick.Controls 1.0

// One mini app of the footer's list.
Item {
    id: root
    property var appItem: null
    width: label.implicitWidth + 36
    height: 36
    readonly property color tone: !enabled || (appItem && !appItem.enabled) ? "#cccccc"
                                  : area.containsMouse ? HxStyle.primaryColor : "#737885"
    Row {
        anchors.centerIn: parent
        spacing: 4
        HxColorIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: root.appItem ? root.appItem.icon : ""
            color: root.tone
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: root.appItem ? root.appItem.name : ""
            font.pixelSize: 12
            color: root.tone
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (!root.appItem)
                return
            if (root.appItem.condition !== "")
                HxTopAlertsCall.warning("LiveWindow", root.appItem.condition, "HxMiniAppsView")
            else
                root.appItem.open()
        }
    }
}
