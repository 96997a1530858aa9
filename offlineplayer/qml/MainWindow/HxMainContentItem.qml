import QtQuick 2.12
import QtQuick.Layouts 1.12
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0
import "CoursesView"

// The main window's face: caption strip, side bar and the four views.
Item {
    id: root
    objectName: "mainContent"
    property Item titleBar
    property int currentIndex: 0

    HxShadowBox {
        id: strip
        width: parent.width
        height: HxStyle.titleBarHeight
        z: 2
        elevation: 6
        opacity: 1
        Row {
            x: 16
            height: parent.height
            spacing: 8
            Image {
                width: 24
                height: 24
                sourceSize: Qt.size(24, 24)
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/Controls/logo.svg"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "HxOfflinePlayer"
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 14
                color: HxStyle.primaryText
            }
        }
    }

    HxShadowBox {
        id: sideBar
        y: strip.height
        width: 216
        height: parent.height - y
        z: 1
        elevation: 4
        Column {
            width: parent.width
            Item { width: 1; height: 25 }
            HxRoundImage {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 88
                height: 88
                source: "qrc:/MainWindow/res/user_default.svg"
            }
            Text {
                objectName: "signedInName"
                width: parent.width - 24
                height: 40
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: HxKernel.accounts.username
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 18
                color: HxStyle.primaryText
                elide: Text.ElideRight
            }
            Rectangle { width: parent.width; height: 1; color: HxStyle.alternateColor }
            Item { width: 1; height: 12 }
            Item {
                width: parent.width
                height: navigation.height
                Column {
                    id: navigation
                    width: parent.width
                    Repeater {
                        model: [
                            { text: qsTr("Homepage"), icon: "qrc:/MainWindow/res/home.svg" },
                            { text: qsTr("Courses"), icon: "qrc:/MainWindow/res/courses.svg" },
                            { text: qsTr("History"), icon: "qrc:/MainWindow/res/history.svg" },
                            { text: qsTr("Settings"), icon: "qrc:/MainWindow/res/settings.svg" }
                        ]
                        HxLeftRadioButton {
                            text: modelData.text
                            icon: modelData.icon
                            checked: root.currentIndex === index
                            onClicked: root.currentIndex = index
                        }
                    }
                }
                Rectangle {
                    width: 4
                    height: 48
                    color: HxStyle.primaryColor
                    y: root.currentIndex * 48
                    Behavior on y { NumberAnimation { duration: 225; easing.type: Easing.OutCubic } }
                }
            }
        }
        Column {
            x: 24
            width: parent.width - 48
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            spacing: 16
            HxStrokedButton {
                width: parent.width
                height: 36
                text: qsTr("Import")
                onClicked: ioDialog.openAs("import")
            }
            HxStrokedButton {
                width: parent.width
                height: 36
                text: qsTr("Export")
                onClicked: ioDialog.openAs("export")
            }
            HxStrokedButton {
                objectName: "switchUserButton"
                width: parent.width
                height: 36
                text: qsTr("Switch User")
                onClicked: HxKernel.switchUser()
            }
        }
    }

    Rectangle {
        x: sideBar.width
        y: strip.height
        width: parent.width - x
        height: parent.height - y
        color: HxStyle.backgroundColor
        clip: true
        StackLayout {
            anchors.fill: parent
            currentIndex: root.currentIndex
            HxHomepageView {}
            HxCoursesView {}
            HxHistoryView {}
            HxSettingsView {}
        }
        HxTopAlertsView {
            anchors.fill: parent
            categoryId: "MainWindow"
        }
    }

    HxDataIODialog {
        id: ioDialog
    }
}
