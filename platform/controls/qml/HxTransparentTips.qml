import QtQuick 2.12
import QtQuick.Controls 2.12

// A see-through hint bubble with an arrow at its top; the text
// (`contentString`) is shown by a loaded item, `contentLoaderItem`.
Popup {
    id: root
    property int arrowLength: 6
    property real arrowX: width / 2
    property real bgRadius: 4
    property int contentWMargins: 12
    property int contentHMargins: 8
    property int contentFontSize: 12
    property string contentString
    property color bgColor: "#e6484d5c"
    property alias contentLoaderItem: loader.item
    property Component contentComponent: defaultContent

    padding: 0
    topPadding: arrowLength
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    implicitWidth: loader.implicitWidth + 2 * contentWMargins
    implicitHeight: loader.implicitHeight + 2 * contentHMargins + arrowLength

    background: Item {
        Rectangle {
            x: root.arrowX - width / 2
            y: root.arrowLength / 2
            width: root.arrowLength * 1.5
            height: width
            rotation: 45
            color: root.bgColor
        }
        Rectangle {
            y: root.arrowLength
            width: parent.width
            height: parent.height - root.arrowLength
            radius: root.bgRadius
            color: root.bgColor
        }
    }
    contentItem: Item {
        implicitWidth: loader.implicitWidth
        implicitHeight: loader.implicitHeight
        Loader {
            id: loader
            x: root.contentWMargins
            y: root.contentHMargins
            sourceComponent: root.contentComponent
        }
    }
    Component {
        id: defaultContent
        Text {
            width: Math.min(implicitWidth, 320)
            text: root.contentString
            color: "#ffffff"
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: root.contentFontSize
            wrapMode: Text.Wrap
        }
    }
}
