import QtQuick 2.12

// The quiet outlined button: grey outline, primary while hovered.
HxButtonBase {
    id: root
    color: pressed ? "#f5f5f5" : "#ffffff"
    border.width: 1
    border.color: containsMouse ? HxStyle.primaryColor : "#cccccc"
    textColor: containsMouse ? HxStyle.primaryColor : HxStyle.primaryText
    Behavior on border.color { HxColorAnimation {} }
}
