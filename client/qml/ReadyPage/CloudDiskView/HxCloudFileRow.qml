import QtQuick 2.15
import HxQuick.Controls 1.0

// One file of the cloud disk as both faces show it: icon, name, upload
// time, size and uploader. Each face puts its own status column inside
// (the children of this item go there). The whole row is one hover area, so
// the buttons of the status column keep the row hovered.
MouseArea {
    id: root
    property var info
    // The view marks the files shared with the class.
    property bool markShared: false
    readonly property bool hovered: containsMouse
    readonly property string ending: {
        var name = info ? String(info.fileName).toLowerCase() : ""
        var dot = name.lastIndexOf(".")
        return dot < 0 ? "" : name.substring(dot + 1)
    }
    readonly property var kind: ({
        "pdf": { icon: "pdf_icon.svg", color: "#ea575c" },
        "doc": { icon: "doc_icon.svg", color: "#5482f7" },
        "docx": { icon: "doc_icon.svg", color: "#5482f7" },
        "xls": { icon: "xls_icon.svg", color: "#69c147" },
        "xlsx": { icon: "xls_icon.svg", color: "#69c147" },
        "ppt": { icon: "ppt_icon.svg", color: "#f1a23a" },
        "pptx": { icon: "ppt_icon.svg", color: "#f1a23a" }
    })[ending]
    readonly property real nameWidth: width - 24 - 164 - 92 - 92 - 72 - 16
    default property alias statusContent: statusColumn.data

    height: 60
    hoverEnabled: true
    acceptedButtons: Qt.NoButton
    clip: true

    Rectangle {
        anchors.fill: parent
        color: root.hovered ? "#fff7f5" : "transparent"
    }
    HxColorIcon {
        objectName: "sharedMarker"
        visible: root.markShared
        width: 16
        height: 16
        source: "qrc:/ReadyPage/CloudDiskView/res/shared.svg"
        color: HxStyle.primaryColor
    }
    Row {
        x: 24
        height: parent.height
        Item {
            width: root.nameWidth
            height: parent.height
            HxColorIcon {
                id: icon
                objectName: "fileIcon"
                visible: root.kind !== undefined
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                source: root.kind ? "qrc:/ReadyPage/CloudDiskView/res/" + root.kind.icon : ""
                color: root.kind ? root.kind.color : "transparent"
            }
            Text {
                id: name
                x: 32
                width: parent.width - 40
                anchors.verticalCenter: parent.verticalCenter
                text: root.info ? root.info.fileName : ""
                elide: Text.ElideRight
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 14
                color: HxStyle.primaryText
                MouseArea {
                    id: nameHover
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                }
                HxToolTip {
                    visible: nameHover.containsMouse && name.truncated
                    text: name.text
                }
            }
        }
        Text {
            width: 164
            anchors.verticalCenter: parent.verticalCenter
            text: root.info ? root.info.modifyTime : ""
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 14
            color: HxStyle.primaryText
        }
        Text {
            width: 92
            anchors.verticalCenter: parent.verticalCenter
            text: root.info ? root.info.fileSize : ""
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 14
            color: HxStyle.primaryText
        }
        Item {
            width: 92
            height: parent.height
            Text {
                width: parent.width - 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.info ? root.info.modifier : ""
                elide: Text.ElideRight
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 14
                color: HxStyle.primaryText
            }
        }
    }
    Item {
        id: statusColumn
        objectName: "statusColumn"
        anchors.right: parent.right
        anchors.rightMargin: 16
        width: 72
        height: parent.height
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: HxStyle.alternateColor
    }
}
