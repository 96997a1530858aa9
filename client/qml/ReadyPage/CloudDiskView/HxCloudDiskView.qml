import QtQuick 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The view's frame; its cards follow.
Item {
    objectName: "HxCloudDiskView"
    Text {
        x: 32
        y: 24
        text: qsTr("CloudDisk")
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 22
        font.bold: true
        font.letterSpacing: 8
        color: HxStyle.primaryText
    }
}
