import QtQuick 2.15
import HxQuick.Teacher 1.0

// An area of the push picture's aspect, centred in its parent and fitting
// it less 2 px on each side.
Item {
    id: root
    property size resolution: HxLiveConfigReplica.pushResolution
    readonly property real aspect: resolution.height > 0 ? resolution.width / resolution.height : 16 / 9
    readonly property real room: parent && parent.height > 4 ? (parent.width - 4) / (parent.height - 4) : aspect
    anchors.centerIn: parent
    width: parent ? (aspect > room ? parent.width - 4 : (parent.height - 4) * aspect) : 0
    height: parent ? (aspect > room ? (parent.width - 4) / aspect : parent.height - 4) : 0
}
