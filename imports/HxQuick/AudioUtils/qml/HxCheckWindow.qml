import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Controls 1.0

// What the two check windows share: the frameless modal window on its shadow
// box that moves with the mouse, the close icon, the title line, the prompt
// and the buttons. The window steps through `devices`; `finished` ends the
// check. The owner fills in the texts and the device part below the divider.
Window {
    id: root

    property var devices: []
    property int current: 0
    property bool finished: false
    property string checkingOneText
    property string checkingManyText
    property string promptText
    property string finishedText
    property string noDeviceText
    default property alias content: body.data
    readonly property bool hasDevice: devices.length > 0
    readonly property string titleText: hasDevice && !finished
        ? (devices.length === 1 ? checkingOneText : checkingManyText.arg(devices.length).arg(current + 1)) : ""

    signal canClicked
    signal recheckClicked
    signal lastRefused

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "transparent"
    width: 400
    height: 290

    // "can not": the next device, or the end of the check on the last one.
    function refuse() {
        if (current + 1 < devices.length) {
            current = current + 1
        } else {
            finished = true
            lastRefused()
        }
    }

    HxShadowBox {
        anchors.fill: parent
        anchors.margins: 4
        elevation: 4
        radius: 4
        border.color: "#80808080"
    }

    MouseArea {
        property point pressedAt
        anchors.fill: parent
        onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            root.x += mouse.x - pressedAt.x
            root.y += mouse.y - pressedAt.y
        }
    }

    Text {
        objectName: "titleLine"
        x: 20
        y: 16
        width: parent.width - 60
        elide: Text.ElideRight
        font.pixelSize: 12
        font.family: HxStyle.cmsFontFamily
        color: HxStyle.primaryText
        text: root.titleText
    }

    Image {
        objectName: "closeIcon"
        anchors.right: parent.right
        anchors.rightMargin: 20
        y: 18
        width: 12
        height: 12
        sourceSize: Qt.size(12, 12)
        source: "../icon/close.svg"
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            onClicked: root.close()
        }
    }

    Text {
        objectName: "prompt"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 44
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 18
        font.bold: true
        font.family: HxStyle.cmsFontFamily
        color: HxStyle.accentBgColor
        text: !root.hasDevice ? root.noDeviceText : (root.finished ? root.finishedText : root.promptText)
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 104
        spacing: 16

        HxStrokedButton {
            objectName: "leftButton"
            visible: root.hasDevice
            width: 112
            height: 40
            text: root.finished ? qsTr("recheck") : qsTr("can")
            onClicked: root.finished ? root.recheckClicked() : root.canClicked()
        }
        HxRaisedButton {
            objectName: "rightButton"
            width: 112
            height: 40
            text: root.hasDevice && !root.finished ? qsTr("can not") : qsTr("finish")
            onClicked: {
                if (root.hasDevice && !root.finished)
                    root.refuse()
                else
                    root.close()
            }
        }
    }

    Rectangle {
        x: 20
        y: 160
        width: parent.width - 40
        height: 1
        color: HxStyle.alternateColor
    }

    Item {
        id: body
        x: 20
        y: 170
        width: parent.width - 40
        height: parent.height - 180
    }
}
