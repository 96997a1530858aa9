import QtQuick 2.12
import QtGraphicalEffects 1.12

// A button with a checked face (filled primary) and an unchecked face
// (outlined); round when `radius` is half its size.
HxButtonBase {
    id: root
    property bool isChecked: false
    property bool isHasShadow: true
    property int borderWidth: 1
    property color borderColor: HxStyle.primaryColor
    textColor: isChecked ? "#ffffff" : HxStyle.primaryText
    color: isChecked ? (pressed ? Qt.darker(HxStyle.primaryColor, 1.1) : containsMouse ? HxStyle.lightPrimaryColor
                                                                                      : HxStyle.primaryColor)
                     : (pressed ? "#ffe6e0" : containsMouse ? "#fff7f5" : "#ffffff")
    border.width: borderWidth
    border.color: borderColor
    layer.enabled: isHasShadow
    layer.effect: DropShadow {
        verticalOffset: 1
        radius: 4
        samples: 9
        color: "#33000000"
    }
    Behavior on color { HxColorAnimation {} }
}
