import QtQuick 2.12

// The six pen colours; the swatch of the current colour is checked.
Row {
    id: root
    width: 120
    height: 18
    property color pickerColor: "#f44336"
    signal clicked()

    Repeater {
        model: ["#f44336", "#ff9800", "#03a9f4", "#00e676", "#212121", "#ffffff"]
        HxWhiteboardColorItem {
            objectName: "color" + index
            anchors.verticalCenter: parent.verticalCenter
            itemColor: modelData
            checked: Qt.colorEqual(root.pickerColor, modelData)
            onClicked: {
                root.clicked()
                root.pickerColor = modelData
            }
        }
    }
}
