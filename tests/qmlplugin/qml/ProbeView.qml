import QtQuick 2.12
import HxQuick.Probe 1.0

Item {
    property alias backend: backend
    property alias icon: icon
    ProbeBackend { id: backend }
    Image { id: icon; source: "../icon/probe.svg" }
}
