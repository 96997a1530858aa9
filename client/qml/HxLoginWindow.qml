import QtQml 2.15
import HxQuick.Teacher 1.0

// Stands in for the login window until it is built: it loads the module
// and binds to the kernel replica as the window will.
QtObject {
    objectName: "HxLoginWindow"
    property string title: qsTr("Mivon Live TV")
    property string version: HxVersion.version
    property string username: HxKernelReplica.username
}
