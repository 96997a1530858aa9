import QtQuick 2.12
import QtQuick.Controls 2.12

// A drop-down choice; `downListMargin` is the gap between box and list,
// `textLeftPadding` the indent of the shown text.
ComboBox {
    id: root
    property int downListMargin: 2
    property int textLeftPadding: 8
    font.family: HxStyle.cmsFontFamily
    font.pixelSize: 12
    implicitHeight: 28

    contentItem: Text {
        leftPadding: root.textLeftPadding
        text: root.displayText
        font: root.font
        color: root.enabled ? HxStyle.primaryText : HxStyle.dividerColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 4
        border.width: 1
        border.color: root.activeFocus || root.hovered ? HxStyle.primaryColor : HxStyle.alternateColor
    }
    popup.y: root.height + root.downListMargin
    delegate: ItemDelegate {
        width: root.width
        height: 28
        highlighted: root.highlightedIndex === index
        contentItem: Text {
            text: root.textRole ? (Array.isArray(root.model) ? modelData[root.textRole] : model[root.textRole])
                                : modelData
            font: root.font
            color: highlighted ? HxStyle.primaryColor : HxStyle.primaryText
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle { color: highlighted ? "#ffe6e0" : "#ffffff" }
    }
}
