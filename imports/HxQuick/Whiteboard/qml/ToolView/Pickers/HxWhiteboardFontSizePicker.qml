import QtQuick 2.12

// The three font sizes; the last clicked one is checked, whatever the size.
Row {
    id: root
    width: 78
    height: 26
    property int pickerFontSize: 8
    property int checkedIndex: 0
    signal clicked()

    Repeater {
        model: [14, 18, 32]
        HxWhiteboardFontSizeItem {
            objectName: "fontSize" + index
            source: "../res/fontsize_" + (index + 1) + ".svg"
            checked: root.checkedIndex === index
            onClicked: {
                root.checkedIndex = index
                root.clicked()
                root.pickerFontSize = modelData
            }
        }
    }
}
