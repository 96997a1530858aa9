import QtQuick 2.12
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0
import "HxDeviceTexts.js" as Texts

// The statistics tab: the computer's load from the client's system monitor
// and the stream's bandwidth from the live configuration.
Item {
    id: root

    component Label: Text {
        font.pixelSize: 14
        font.family: HxStyle.cmsFontFamily
        color: "#0d152d"
    }

    Column {
        x: 24
        y: 20
        spacing: 10

        Label { font.bold: true; text: qsTr("CPU") }
        Row {
            spacing: 10
            Label { width: 70; text: qsTr("mivon") }
            Label { objectName: "mivonCpuText"; width: 70; text: Monitor.mivonCpuValue + "%" }
            HxLoadBar { objectName: "mivonCpuBar"; anchors.verticalCenter: parent.verticalCenter; value: Monitor.mivonCpuValue }
        }
        Row {
            spacing: 10
            Label { width: 70; text: qsTr("overview") }
            Label { objectName: "cpuText"; width: 70; text: Monitor.cpuValue + "%" }
            HxLoadBar { objectName: "cpuBar"; anchors.verticalCenter: parent.verticalCenter; value: Monitor.cpuValue; redAbove: 80 }
        }

        Label { font.bold: true; text: qsTr("memory") }
        Row {
            spacing: 10
            Label { width: 70; text: qsTr("mivon") }
            Label { objectName: "mivonRamText"; width: 70; text: Texts.megabytesText(Monitor.mivonRamUsed) }
            HxLoadBar { objectName: "mivonRamBar"; anchors.verticalCenter: parent.verticalCenter; value: Monitor.mivonRamValue }
        }
        Row {
            spacing: 10
            Label { width: 70; text: qsTr("overview") }
            Label { objectName: "ramText"; width: 70; text: Number(Monitor.ramUsed).toFixed(2) + "G" }
            HxLoadBar { objectName: "ramBar"; anchors.verticalCenter: parent.verticalCenter; value: Monitor.ramValue; redAbove: 80 }
        }

        Label { font.bold: true; text: qsTr("disk") }
        Row {
            spacing: 10
            Label { width: 70; text: qsTr("overview") }
            Label { objectName: "diskText"; width: 70; text: Monitor.diskValue + "%" }
            HxLoadBar { objectName: "diskBar"; anchors.verticalCenter: parent.verticalCenter; value: Monitor.diskValue; redAbove: 90 }
        }

        Rectangle { width: 330; height: 1; color: "#e6e6e6" }

        Column {
            Repeater {
                model: [
                    { title: qsTr("bandwidth"), name: "bandwidthText",
                      value: Texts.bandwidthText(HxLiveConfigReplica.upFlow) + qsTr("(send)") + "  "
                             + Texts.bandwidthText(HxLiveConfigReplica.downFlow) + qsTr("(receive)") },
                    { title: qsTr("DNS"), name: "dnsText", value: Monitor.dns },
                    { title: qsTr("ip"), name: "ipText", value: Monitor.ip }
                ]
                delegate: Rectangle {
                    width: 330
                    height: 30
                    color: index % 2 === 0 ? "#f2f2f2" : "#ffffff"
                    Label { x: 10; anchors.verticalCenter: parent.verticalCenter; text: modelData.title }
                    Label {
                        objectName: modelData.name
                        x: 100
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.value
                    }
                }
            }
        }

        Label { font.bold: true; text: qsTr("tip") }
        Text {
            width: 330
            wrapMode: Text.Wrap
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            color: "#484d5c"
            text: qsTr(".if cup or memory too high,please  close other app,camera,or reduce the resolution\n.if network is too bad,plese check the network to 4G")
        }
    }
}
