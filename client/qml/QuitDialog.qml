import QtQuick 2.15
import QtQuick.Window 2.15
import HxQuick.Controls 1.0

// Asked before quitting while a live is pushed; centred on the desktop.
HxWarningDialog {
    id: root
    objectName: "quitDialog"
    titleText: qsTr("Are you sure you want to quit?")
    bodyText: qsTr("The application will quit when closing window")
    buttonText: [qsTr("Cancel"), qsTr("Quit")]
    x: Screen.virtualX + (Screen.desktopAvailableWidth - width) / 2
    y: Screen.virtualY + (Screen.desktopAvailableHeight - height) / 2
}
