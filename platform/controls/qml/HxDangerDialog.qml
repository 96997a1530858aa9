import QtQuick 2.12

// A question about something that cannot be undone or went wrong.
HxMessageDialog {
    iconSource: "../icons/danger.svg"
    iconColor: HxStyle.dangerColor
}
