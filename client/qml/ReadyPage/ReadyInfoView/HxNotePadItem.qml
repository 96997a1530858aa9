import QtQuick 2.15
import HxQuick.Controls 1.0

// The details card: the remark, folded to 100 px when long; in edit mode a
// text area of at most 500 characters.
HxCard {
    id: root
    property var readyInfo
    property bool editing: false
    property bool unfolded: false
    property string editText: readyInfo.remark
    readonly property bool changed: editText !== readyInfo.remark
    titleText: qsTr("Details")
    bodyHeight: editing ? remark.height + 40 : Math.min(remarkText.contentHeight, unfolded ? 100000 : 100) + 32

    function reset() {
        editText = readyInfo.remark
        remark.text = editText
    }

    onEditingChanged: if (editing) remark.text = editText

    Text {
        id: remarkText
        visible: !root.editing
        x: 24
        y: 8
        width: parent.width - 48
        height: Math.min(contentHeight, root.unfolded ? contentHeight : 100)
        clip: true
        text: root.editText
        wrapMode: Text.WrapAnywhere
        lineHeightMode: Text.FixedHeight
        lineHeight: 21
        font.pixelSize: 14
        color: HxStyle.primaryText
        Rectangle {
            visible: remarkText.contentHeight > 100
            anchors.bottom: parent.bottom
            width: parent.width
            height: 21
            gradient: Gradient {
                GradientStop { position: 0; color: "#00ffffff" }
                GradientStop { position: 1; color: "#ffffffff" }
            }
            Text {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                text: root.unfolded ? "\u25B2" : "\u25BC"
                font.pixelSize: 10
                color: root.unfolded ? "#ff895f" : HxStyle.secondaryText
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.unfolded = !root.unfolded
            }
        }
    }
    HxRemarkItem {
        id: remark
        visible: root.editing
        x: 24
        y: 8
        width: parent.width - 48
        onTextChanged: if (root.editing) root.editText = text
    }
}
