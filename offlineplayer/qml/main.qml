import QtQuick 2.12
import QtQuick.Window 2.5
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0
import "MainWindow"

// The root object: the main window, created hidden, and the loaders of the
// sign window and of the video window, whose lives follow the kernel.
HxMainWindow {
    id: mainWindow
    visible: false
    title: "HxOfflinePlayer"

    HxWindowLoader {
        id: signLoader
        source: "qrc:/SignWindow/HxSignWindow.qml"
    }
    HxWindowLoader {
        id: playerLoader
        source: "qrc:/VideoPlayerWindow/HxPlayerWindow.qml"
    }
    // The sign window appears as soon as its loader has made it.
    Timer {
        id: signPoll
        interval: 50
        repeat: true
        onTriggered: {
            var window = signLoader.find()
            if (window) {
                window.show()
                signLoader.activate()
                stop()
            }
        }
    }
    Component.onCompleted: signPoll.start()

    Connections {
        target: HxKernel
        function onStatusChanged() {
            if (HxKernel.status === HxKernel.SignedIn) {
                signPoll.stop()
                signLoader.destroyWindow()
                mainWindow.show()
                mainWindow.requestActivate()
            } else if (HxKernel.status === HxKernel.Unsigned && !signLoader.exists()) {
                mainWindow.hide()
                signPoll.start()
            }
        }
        function onCallVideoPlayerWindowRequested() {
            var window = playerLoader.find()
            if (window) {
                window.show()
                playerLoader.activate()
            }
        }
        function onCloseVideoPlayerWindowRequested() {
            playerLoader.destroyWindow()
        }
    }
}
