import QtQuick 2.12

// A question that warns (quit, switch, drop edits).
HxMessageDialog {
    iconSource: "../icons/warning.svg"
    iconColor: HxStyle.warningColor
}
