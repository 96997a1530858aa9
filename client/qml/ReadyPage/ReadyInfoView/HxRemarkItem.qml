import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0

// The remark's text area: at most 500 characters, a longer paste is cut,
// with the count under it.
Column {
    id: root
    property alias text: area.text
    readonly property int maximumLength: 500
    spacing: 4

    TextArea {
        id: area
        objectName: "remarkArea"
        width: root.width
        height: Math.max(110, contentHeight + 10)
        wrapMode: TextEdit.WrapAnywhere
        font.pixelSize: 14
        selectByMouse: true
        background: Rectangle { border.width: 1; border.color: HxStyle.alternateColor; radius: 4 }
        onTextChanged: {
            if (length > root.maximumLength) {
                var cursor = Math.min(cursorPosition, root.maximumLength)
                text = text.substring(0, root.maximumLength)
                cursorPosition = cursor
            }
        }
    }
    Row {
        anchors.right: parent.right
        Text { text: area.length; font.pixelSize: 12; color: HxStyle.primaryColor }
        Text { text: qsTr("/%1").arg(root.maximumLength); font.pixelSize: 12; color: HxStyle.secondaryText }
    }
}
