import QtQuick 2.12

// A flat text button: primary text on a light face.
HxButtonBase {
    id: root
    color: pressed ? "#e6e6e6" : containsMouse ? "#f0f0f0" : "#f5f5f5"
    textColor: enabled ? HxStyle.primaryText : HxStyle.dividerColor
    Behavior on color { HxColorAnimation {} }
}
