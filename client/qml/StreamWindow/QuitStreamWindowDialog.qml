import QtQuick 2.15
import QtQuick.Window 2.15
import HxQuick.Controls 1.0

// Asked before the stream window closes while a live is pushed.
HxWarningDialog {
    objectName: "quitStreamWindowDialog"
    titleText: qsTr("Are you sure you want to quit?")
    bodyText: qsTr("Recording will stop when closing window")
    buttonText: [qsTr("Cancel"), qsTr("Quit")]
    x: Screen.virtualX + (Screen.desktopAvailableWidth - width) / 2
    y: Screen.virtualY + (Screen.desktopAvailableHeight - height) / 2
}
