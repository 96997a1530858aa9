import QtQuick 2.12

// The outlined primary button.
HxButtonBase {
    id: root
    color: pressed ? "#ffe6e0" : containsMouse ? "#fff7f5" : "#ffffff"
    border.width: 1
    border.color: enabled ? HxStyle.primaryColor : HxStyle.dividerColor
    textColor: enabled ? HxStyle.primaryColor : HxStyle.dividerColor
    Behavior on color { HxColorAnimation {} }
}
