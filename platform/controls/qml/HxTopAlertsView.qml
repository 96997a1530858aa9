import QtQuick 2.12
import HxQuick.Controls 1.0

// Shows the alerts that HxTopAlertsCall posts for this view's `categoryId`,
// newest last, each for `duration` ms; an alert with the key of one already
// shown replaces it.
Item {
    id: root
    property string categoryId
    property int duration: 3000
    property int maximumCount: 3
    readonly property alias count: alerts.count
    readonly property alias alertModel: alerts

    width: parent ? parent.width : 0
    height: column.height
    z: 100

    function post(type, text, key) {
        for (var i = 0; key !== "" && i < alerts.count; ++i) {
            if (alerts.get(i).key === key) {
                alerts.remove(i)
                break
            }
        }
        alerts.append({ type: type, text: text, key: key })
        while (alerts.count > maximumCount)
            alerts.remove(0)
    }

    ListModel { id: alerts }
    Connections {
        target: HxTopAlertsCall
        function onAlertRequested(categoryId, type, text, key) {
            if (categoryId === root.categoryId)
                root.post(type, text, key)
        }
    }
    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 12
        spacing: 8
        Repeater {
            model: alerts
            delegate: Rectangle {
                readonly property color tone: model.type === HxTopAlertsCall.Success ? HxStyle.successColor
                                            : model.type === HxTopAlertsCall.Danger ? HxStyle.dangerColor
                                            : HxStyle.warningColor
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(label.implicitWidth + 56, Math.max(200, root.width - 40))
                height: 40
                radius: 4
                color: Qt.tint("#ffffff", Qt.rgba(tone.r, tone.g, tone.b, 0.12))
                border.width: 1
                border.color: tone
                HxColorIcon {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: model.type === HxTopAlertsCall.Success ? "../icons/success.svg"
                          : model.type === HxTopAlertsCall.Danger ? "../icons/danger.svg" : "../icons/warning.svg"
                    color: parent.tone
                }
                Text {
                    id: label
                    x: 40
                    width: parent.width - 52
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.text
                    color: HxStyle.primaryText
                    font.family: HxStyle.cmsFontFamily
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
                Timer {
                    interval: root.duration
                    running: true
                    onTriggered: alerts.remove(index)
                }
            }
        }
    }
}
