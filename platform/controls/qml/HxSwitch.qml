import QtQuick 2.12
import QtQuick.Controls 2.12

// An on/off switch in the module's colours.
Switch {
    id: root
    indicator: Rectangle {
        implicitWidth: 36
        implicitHeight: 20
        x: root.leftPadding
        y: (root.height - height) / 2
        radius: height / 2
        color: root.checked ? HxStyle.primaryColor : "#cccccc"
        opacity: root.enabled ? 1 : 0.5
        Behavior on color { HxColorAnimation {} }
        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: root.checked ? parent.width - width - 2 : 2
            color: "#ffffff"
            Behavior on x { HxValueAnimation {} }
        }
    }
}
