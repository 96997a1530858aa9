import QtQuick 2.12

// The module's colour transition, for Behavior on colour properties.
ColorAnimation {
    duration: 225
    easing.type: Easing.OutCubic
}
