import QtQuick 2.12

// The module's number transition, for Behavior on sizes, positions and opacity.
NumberAnimation {
    duration: 225
    easing.type: Easing.OutCubic
}
