import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0

// The user's courses, one card each.
Item {
    id: root
    function warn(text) {
        warning.titleText = text
        warning.show()
    }

    HxRaisedButton {
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: 20
        height: 40
        text: qsTr("Refresh")
        onClicked: HxKernel.courses.refreshCourseList()
    }
    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.topMargin: 80
        clip: true
        contentWidth: availableWidth
        Column {
            x: 24
            width: scroll.availableWidth
            spacing: 16
            bottomPadding: 24
            Repeater {
                model: HxKernel.courses.courseModel
                HxCourseItemDelegate {
                    width: scroll.availableWidth - 48
                    course: modelData
                    onWarning: root.warn(text)
                }
            }
        }
    }
    HxWarningDialog {
        id: warning
        buttonText: ["", qsTr("I Know")]
    }
}
