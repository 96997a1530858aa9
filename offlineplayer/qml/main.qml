import QtQuick 2.15
import QtQuick.Window 2.15
import HxQuick.OfflinePlayer 1.0

// Stands in for the sign window and the main window until they land: it
// signs the remembered account in and shows where the kernel stands.
Window {
    id: root
    visible: true
    width: 480
    height: 320
    title: HxVersion.version

    Text {
        anchors.centerIn: parent
        text: HxKernel.status === HxKernel.SignedIn ? HxKernel.accounts.username
                                                    : HxKernel.errorString
    }

    Component.onCompleted: {
        var accounts = HxKernel.accounts
        if (accounts.autoLogin && !accounts.switchUser && accounts.username !== "")
            HxKernel.signIn(accounts.username, accounts.password)
    }
}
