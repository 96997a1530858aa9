import QtQml 2.15
import HxQuick.Teacher 1.0

// Stands in for the ready window until it is built: it loads the module
// and binds to the replicas as the window will.
QtObject {
    objectName: "HxReadyWindow"
    property string title: qsTr("Mivon Live TV")
    property string version: HxVersion.version
    property string roomid: HxKernelReplica.roomid
    property bool activePush: HxLiveConfigReplica.activePush
    property url audioSource: HxAudioPlayerReplica.source
    property url videoSource: HxVideoPlayerReplica.source
    property url effectSource: HxFieldEffectReplica.source
}
