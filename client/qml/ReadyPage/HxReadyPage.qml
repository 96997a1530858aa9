import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The preparation room's page: who is signed in, the button into the
// lesson, the three content views and the small menu.
Item {
    id: root
    objectName: "HxReadyPage"
    HxEventTrackingScope.category: qsTr("ReadyPage")
    signal switchUserRequested()

    readonly property bool roomDisabled: HxKernel.roomStatus === HxKernel.Disabled
    property int currentView: 0

    function versionText() {
        var text = qsTr("HxLive - ReadyRoom")
        if (HxVersion.version !== "")
            text += qsTr("  version number:") + HxVersion.version
        if (HxVersion.commitId.length > 8)
            text += "/" + HxVersion.commitId.substring(0, 8)
        return text
    }

    function selectView(index) {
        if (views.itemAt(index).status === Loader.Ready)
            currentView = index
    }

    Rectangle {
        anchors.fill: parent
        color: HxStyle.backgroundColor
    }

    // The content area right of the side bar.
    Item {
        id: content
        anchors.left: sideBar.right
        anchors.right: parent.right
        anchors.top: titleStrip.bottom
        anchors.bottom: parent.bottom
        Repeater {
            id: views
            model: ["qrc:/ReadyPage/ReadyInfoView/HxReadyInfoView.qml",
                "qrc:/ReadyPage/CloudDiskView/HxCloudDiskView.qml",
                "qrc:/ReadyPage/OperationView/HxOperationView.qml"]
            Loader {
                objectName: "viewLoader" + index
                anchors.fill: parent
                asynchronous: true
                active: false
                visible: root.currentView === index && status === Loader.Ready
                source: modelData
                onLoaded: if (index < 2) stagger.startNext(index + 1)
            }
        }
        HxTopAlertsView {
            anchors.top: parent.top
            anchors.topMargin: 16
            anchors.horizontalCenter: parent.horizontalCenter
            categoryId: "ReadyPage"
            z: 10
        }
    }
    // The views load one after another so that the page answers at once.
    Timer {
        id: stagger
        property int next: 0
        interval: 100
        function startNext(index) {
            next = index
            restart()
        }
        onTriggered: views.itemAt(next).active = true
    }
    Component.onCompleted: stagger.startNext(0)

    Rectangle {
        id: titleStrip
        objectName: "titleStrip"
        anchors.left: parent.left
        anchors.right: parent.right
        height: HxStyle.titleBarHeight
        color: "#ffffff"
        z: 5
        HxWindowCaption {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            icon: "qrc:/ReadyPage/res/logo.png"
            text: root.versionText()
        }
        Rectangle {
            anchors.top: parent.bottom
            width: parent.width
            height: 2
            gradient: Gradient {
                GradientStop { position: 0; color: "#18000000" }
                GradientStop { position: 1; color: "#00000000" }
            }
        }
    }

    HxShadowBox {
        id: sideBar
        objectName: "sideBar"
        anchors.top: titleStrip.bottom
        anchors.bottom: parent.bottom
        width: 216
        color: "#ffffff"
        elevation: 4
        z: 4

        Column {
            width: parent.width
            Item {
                id: userArea
                objectName: "userArea"
                width: parent.width
                height: 160
                HxRoundIcon {
                    id: userIcon
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 24
                    width: 88
                    height: 88
                    source: root.roomDisabled ? "qrc:/ReadyPage/res/disable_userIcon.png"
                                              : "qrc:/ReadyPage/res/default_usericon.png"
                }
                Text {
                    objectName: "nickName"
                    anchors.top: userIcon.bottom
                    anchors.topMargin: 12
                    width: parent.width - 32
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: HxKernel.activeUser.nickName
                    font.family: HxStyle.cmsFontFamily
                    font.pixelSize: 18
                    color: HxStyle.primaryText
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !root.roomDisabled
                    cursorShape: Qt.PointingHandCursor
                    onClicked: nameDialogLoader.openDialog()
                }
            }
            HxRaisedButton {
                id: enterButton
                objectName: "enterButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: sideBar.width - 48
                height: 40
                text: root.roomDisabled ? qsTr("The room is invalid") : qsTr("Enter")
                enabled: !root.roomDisabled
                onClicked: HxLiveConfigReplica.callStreamWindow()
            }
            Item { width: 1; height: 24 }
            Rectangle {
                width: parent.width
                height: 1
                color: HxStyle.alternateColor
            }
            Item { width: 1; height: 12 }
            Item {
                width: parent.width
                height: 48 * 3
                HxReadyRadioButton {
                    objectName: "readyInfoButton"
                    y: 0
                    text: qsTr("ReadyInfo")
                    icon: "qrc:/ReadyPage/res/readyinfo.svg"
                    selected: root.currentView === 0
                    onClicked: root.selectView(0)
                }
                HxReadyRadioButton {
                    objectName: "cloudDiskButton"
                    y: 48
                    text: qsTr("CloudDisk")
                    icon: "qrc:/ReadyPage/res/clouddisk.svg"
                    selected: root.currentView === 1
                    onClicked: root.selectView(1)
                }
                HxReadyRadioButton {
                    objectName: "operationButton"
                    y: 96
                    text: qsTr("Operation")
                    icon: "qrc:/ReadyPage/res/operation.svg"
                    selected: root.currentView === 2
                    onClicked: root.selectView(2)
                }
                Rectangle {
                    objectName: "selectionBar"
                    width: 4
                    height: 48
                    y: 48 * root.currentView
                    color: HxStyle.primaryColor
                    Behavior on y { NumberAnimation { duration: 225; easing.type: Easing.OutCubic } }
                }
            }
        }

        HxIconButton {
            id: moreButton
            objectName: "moreButton"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            anchors.left: parent.left
            anchors.leftMargin: 24
            width: 24
            height: 20
            source: "qrc:/ReadyPage/res/more.svg"
            onClicked: moreMenu.open()
            HxReadyPageMoreOperate {
                id: moreMenu
                y: -height - 4
                onSwitchRoomClicked: root.switchUserRequested()
            }
        }
    }

    Loader {
        id: nameDialogLoader
        active: false
        sourceComponent: HxInputDialog {
            objectName: "nameDialog"
            titleString: qsTr("Personal information")
            icon: "qrc:/LoginPage/res/username.svg"
            placeholderText: qsTr("please input name")
            maxLength: 30
            buttonText: [qsTr("Cancel"), qsTr("Save")]
            confirmBtnEnabled: text !== ""
            onAccepted: {
                HxKernel.readyInfo.modifyUserName(text)
                close()
            }
            onRejected: close()
        }
        function openDialog() {
            active = true
            item.text = HxKernel.activeUser.nickName
            item.inputActive = true
            item.show()
        }
    }
    Connections {
        target: HxKernel.readyInfo
        function onUpdateUserNameFinished(success, message) {
            if (success) {
                HxKernel.activeUser.nickName = nameDialogLoader.item.text
                HxTopAlertsCall.success("ReadyPage", qsTr("Save success"), "readyPage-userInfo")
            } else {
                HxTopAlertsCall.danger("ReadyPage", qsTr("'Personal information' save fail,please try again later"),
                                       "readyPage-userInfo")
            }
        }
    }
}
