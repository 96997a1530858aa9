import QtQuick 2.12

// A question that informs (switching the open courseware).
HxMessageDialog {
    iconSource: "../icons/notify.svg"
    iconColor: HxStyle.notifyColor
}
