import QtQuick 2.12
import HxQuick.Controls 1.0

// One digit of the countdown length: up and down buttons around the digit,
// kept between minValue and maxValue.
Column {
    id: root
    property int value: 0
    property int maxValue: 9
    property int minValue: 0
    spacing: 6

    HxIconButton {
        objectName: "addButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 18
        height: 18
        source: "qrc:/HxQuick/Timer/1.0/res/add.svg"
        normalColor: HxStyle.accentBgColor
        enabled: root.value < root.maxValue
        onClicked: root.value += 1
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: digit.implicitWidth + 15
        height: digit.implicitHeight + 7
        color: "transparent"
        border.width: 1
        border.color: "#b2b6bf"
        Text {
            id: digit
            anchors.centerIn: parent
            text: root.value
            font.bold: true
            font.pixelSize: 34
            font.family: HxStyle.cmsFontFamily
            color: HxStyle.accentBgColor
        }
    }
    HxIconButton {
        objectName: "removeButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 18
        height: 18
        source: "qrc:/HxQuick/Timer/1.0/res/remove.svg"
        normalColor: HxStyle.accentBgColor
        enabled: root.value > root.minValue
        onClicked: root.value -= 1
    }
}
