import QtQuick 2.12
import QtQuick.Controls 2.12

// A borderless one-line text input for use inside a frame; `textinput` is the
// input itself for callers that reach its editing functions.
TextField {
    id: root
    readonly property var textinput: root
    font.family: HxStyle.cmsFontFamily
    font.pixelSize: 14
    color: HxStyle.primaryText
    placeholderTextColor: "#737885"
    selectionColor: HxStyle.lightPrimaryColor
    selectByMouse: true
    leftPadding: 4
    rightPadding: 4
    background: Item {}
}
