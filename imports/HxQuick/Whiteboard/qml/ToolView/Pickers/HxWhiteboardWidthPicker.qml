import QtQuick 2.12

// The three pen widths; the item of the current width is checked.
Row {
    id: root
    width: 78
    height: 26
    property int pickerWidth: 2
    signal clicked()

    Repeater {
        model: [2, 5, 8]
        HxWhiteboardWidthItem {
            objectName: "width" + index
            itemWidth: modelData
            checked: root.pickerWidth === modelData
            onClicked: {
                root.clicked()
                root.pickerWidth = modelData
            }
        }
    }
}
