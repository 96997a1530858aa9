import QtQuick 2.12
import QtQuick.Controls 2.12

// A framed text field with a character counter; `errorString` shows in red
// under it while `abnormal` is set.
Item {
    id: root
    property alias inputString: field.text
    property int maxLength: 15
    property string errorString
    property bool abnormal: false
    property bool countVisible: true
    property alias inputFocus: field.focus
    property color inactivatColor: "#f5f5f5"
    property alias placeholderText: field.placeholderText
    property alias validator: field.validator
    property alias textField: field
    signal editingFinished()
    signal accepted()

    implicitWidth: 260
    implicitHeight: 36

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 4
        color: root.enabled ? "#ffffff" : root.inactivatColor
        border.width: 1
        border.color: root.abnormal ? HxStyle.dangerColor
                    : field.activeFocus ? HxStyle.primaryColor : HxStyle.alternateColor
        Behavior on border.color { HxColorAnimation {} }
    }
    HxTextField {
        id: field
        objectName: "field"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: counter.visible ? counter.width + 12 : 8
        maximumLength: root.maxLength
        onEditingFinished: root.editingFinished()
        onAccepted: root.accepted()
    }
    Text {
        id: counter
        visible: root.countVisible && root.enabled
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: field.length + "/" + root.maxLength
        color: HxStyle.secondaryText
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 12
    }
    Text {
        objectName: "errorText"
        visible: root.abnormal && root.errorString !== ""
        anchors.top: frame.bottom
        anchors.topMargin: 2
        text: root.errorString
        color: HxStyle.dangerColor
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 12
    }
}
