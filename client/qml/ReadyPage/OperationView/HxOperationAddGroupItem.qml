import QtQuick 2.15
import HxQuick.Controls 1.0

// One entry of the QQ card's join keys: a title, a label and a field.
Column {
    id: root
    property string title
    property alias label: field.label
    property alias text: field.text
    property alias editing: field.editing
    spacing: 4
    Text { text: root.title; font.pixelSize: 16; color: HxStyle.primaryText }
    HxOperationField { id: field; maxLength: 200 }
}
