import QtQuick 2.12
import HxQuick.Controls 1.0

// The filled primary button; `size` (HxControls.Small, Normal, Large) sets its
// text size, `loading` shows a spinner and ignores clicks.
HxButtonBase {
    id: root
    property int size: HxControls.Normal
    property bool loading: false
    interactive: !loading
    color: !enabled ? HxStyle.dividerColor
         : pressed ? Qt.darker(HxStyle.primaryColor, 1.1)
         : containsMouse ? HxStyle.lightPrimaryColor : HxStyle.primaryColor
    textColor: "#ffffff"
    font.pixelSize: size === HxControls.Large ? 18 : size === HxControls.Small ? 12 : 14
    label.leftPadding: loading ? spinner.width + 8 : 0
    Behavior on color { HxColorAnimation {} }

    HxProgressCircular2 {
        id: spinner
        visible: root.loading
        width: Math.min(20, root.height - 12)
        height: width
        color: "#ffffff"
        trackColor: Qt.lighter(HxStyle.primaryColor, 1.3)
        x: (root.width - root.label.contentWidth - root.label.leftPadding) / 2
        anchors.verticalCenter: parent.verticalCenter
    }
}
