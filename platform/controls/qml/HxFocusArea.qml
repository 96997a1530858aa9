import QtQuick 2.12

// Takes the keyboard focus away from text fields when the user presses on an
// empty part of the view; the press still reaches what lies below.
MouseArea {
    id: root
    property var focusTarget: root
    anchors.fill: parent
    onPressed: {
        focusTarget.forceActiveFocus()
        mouse.accepted = false
    }
}
