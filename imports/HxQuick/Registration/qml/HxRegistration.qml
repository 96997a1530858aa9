import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.Registration 1.0

// The classroom sign-in window. Each opening first asks how many sign-ins
// the room has held and ends one that still runs; then the teacher starts a
// sign-in, watches the count, ends it and sees who signed in. A request that
// answers within a second never shows the loading page. Closing the window
// destroys the back-end, which ends a running sign-in.
HxToolWindow {
    id: root
    property int onlineStuCount: 0
    property bool initFinished: false
    property bool getRecordByEndRegister: false
    readonly property int pageIndex: pages.currentIndex
    readonly property Item currentPage: pages.currentItem ? pages.currentItem.item : null
    readonly property var registration: registrationObj

    width: 315
    fixedHeight: 290
    titleText: qsTr("registration")

    function showPage(index) {
        pages.currentIndex = index
    }
    function twoDigits(value) {
        return value < 10 ? "0" + value : "" + value
    }
    function retry() {
        switch (registrationObj.actionType) {
        case HxRegistrationObj.Action_beginRegisterFinish: registrationObj.beginRegister(); break
        case HxRegistrationObj.Action_endRegisterFinish: registrationObj.endRegister(); break
        case HxRegistrationObj.Action_getSendCountFinish: registrationObj.getSendRegisteredCountFromServer(); break
        case HxRegistrationObj.Action_getRegisterRecordFinish: registrationObj.getRegisteredStuListFromServer(); break
        }
        showPage(4)
    }

    HxRegistrationObj {
        id: registrationObj
        objectName: "registrationObj"
        onSigGetSendRegisteredCountFinished: {
            if (success && active) {
                // An older sign-in still runs: end it before anything else.
                registrationObj.endRegister()
            } else if (success) {
                root.initFinished = true
                if (pages.currentIndex !== 0)
                    root.showPage(0)
            } else {
                root.showPage(5)
            }
        }
        onSigEndRegisterFinished: {
            if (!success) {
                root.showPage(5)
            } else if (root.initFinished) {
                root.getRecordByEndRegister = true
                root.showPage(2)
            } else {
                root.initFinished = true
                root.showPage(0)
            }
        }
        onSigBeginRegisterFinsihed: root.showPage(success ? 1 : 5)
        onSigGetRegisteredStuFinished: {
            if (!success) {
                root.showPage(5)
            } else if (root.getRecordByEndRegister) {
                root.getRecordByEndRegister = false
                if (pages.currentIndex !== 2)
                    root.showPage(2)
            } else {
                root.showPage(3)
            }
        }
    }

    SwipeView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        interactive: false
        clip: true
        Loader { objectName: "beginPage"; active: SwipeView.isCurrentItem; sourceComponent: beginPage }
        Loader { objectName: "runningPage"; active: SwipeView.isCurrentItem; sourceComponent: runningPage }
        Loader { objectName: "endPage"; active: SwipeView.isCurrentItem; sourceComponent: endPage }
        Loader { objectName: "recordPage"; active: SwipeView.isCurrentItem; sourceComponent: recordPage }
        Loader { objectName: "loadingPage"; active: SwipeView.isCurrentItem; sourceComponent: loadingPage }
        Loader { objectName: "failurePage"; active: SwipeView.isCurrentItem; sourceComponent: failurePage }
    }

    Component {
        id: beginPage
        Item {
            id: page
            Component.onCompleted: {
                if (root.initFinished)
                    return
                registrationObj.getSendRegisteredCountFromServer()
                wait.start()
            }
            Timer {
                id: wait
                interval: 1000
                onTriggered: {
                    page.enabled = true
                    var action = registrationObj.actionType
                    if (action === HxRegistrationObj.Action_beginRegister
                            || action === HxRegistrationObj.Action_getRegisterRecord
                            || action === HxRegistrationObj.Action_getSendCount)
                        root.showPage(4)
                }
            }
            Text {
                objectName: "recordLink"
                anchors { right: parent.right; rightMargin: 16; top: parent.top; topMargin: 12 }
                visible: registrationObj.sendRegisteredCount !== 0
                text: qsTr("registration record")
                color: HxStyle.primaryColor
                font.pixelSize: 12
                font.family: HxStyle.cmsFontFamily
                signal clicked()
                onClicked: {
                    registrationObj.getRegisteredStuListFromServer()
                    page.enabled = false
                    wait.start()
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: parent.clicked()
                }
            }
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 62
                spacing: 12
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("publish registration")
                    color: "#484d5c"
                    font.pixelSize: 14
                    font.family: HxStyle.cmsFontFamily
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("each student registration once")
                    color: "#484d5c"
                    font.pixelSize: 14
                    font.family: HxStyle.cmsFontFamily
                }
            }
            HxRaisedButton {
                objectName: "beginButton"
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 32 }
                width: 112
                height: 40
                text: qsTr("begin registration")
                onClicked: {
                    root.initFinished = true
                    page.enabled = false
                    wait.start()
                    registrationObj.beginRegister()
                }
            }
        }
    }

    Component {
        id: runningPage
        Item {
            id: page
            property int elapsed: 0
            readonly property string runningTime: "(" + root.twoDigits(Math.floor(elapsed / 60)) + ":"
                                                  + root.twoDigits(elapsed % 60) + ")"
            Timer {
                id: clock
                interval: 1000
                repeat: true
                running: true
                onTriggered: page.elapsed += 1
            }
            Timer {
                id: wait
                interval: 1000
                onTriggered: {
                    page.enabled = true
                    if (registrationObj.actionType === HxRegistrationObj.Action_endRegister)
                        root.showPage(4)
                }
            }
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24
                spacing: 10
                HxColorIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 33
                    height: 38
                    source: "qrc:/HxQuick/Registration/1.0/res/registering.svg"
                    color: HxStyle.primaryColor
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("registrationing")
                    color: "#484d5c"
                    font.pixelSize: 18
                    font.family: HxStyle.cmsFontFamily
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    Text { text: qsTr("registered"); color: "#484d5c"; font.pixelSize: 12; font.family: HxStyle.cmsFontFamily }
                    Text {
                        objectName: "registeredCountText"
                        text: registrationObj.registeredCount
                        color: HxStyle.primaryColor
                        font.pixelSize: 12
                        font.family: HxStyle.cmsFontFamily
                    }
                    Text { text: qsTr("number"); color: "#484d5c"; font.pixelSize: 12; font.family: HxStyle.cmsFontFamily }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    Text { text: qsTr("visitors number"); color: "#484d5c"; font.pixelSize: 12; font.family: HxStyle.cmsFontFamily }
                    Text {
                        objectName: "onlineCountText"
                        text: root.onlineStuCount
                        color: HxStyle.primaryColor
                        font.pixelSize: 12
                        font.family: HxStyle.cmsFontFamily
                    }
                    Text { text: qsTr("number"); color: "#484d5c"; font.pixelSize: 12; font.family: HxStyle.cmsFontFamily }
                }
            }
            HxRaisedButton {
                objectName: "endButton"
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 32 }
                width: 128
                height: 40
                text: qsTr("end registration") + page.runningTime
                onClicked: {
                    page.enabled = false
                    registrationObj.endRegister()
                    wait.start()
                    clock.stop()
                }
            }
        }
    }

    Component {
        id: endPage
        Item {
            id: page
            Component.onCompleted: {
                if (!root.getRecordByEndRegister)
                    return
                page.enabled = false
                registrationObj.getRegisteredStuListFromServer()
                wait.start()
            }
            Timer {
                id: wait
                interval: 1000
                onTriggered: {
                    page.enabled = true
                    var action = registrationObj.actionType
                    if (action === HxRegistrationObj.Action_getRegisterRecord
                            || action === HxRegistrationObj.Action_beginRegister)
                        root.showPage(4)
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 16
                spacing: 8
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 25
                    height: 25
                    sourceSize: Qt.size(25, 25)
                    source: "qrc:/HxQuick/Registration/1.0/res/registerFinished.svg"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("registration end")
                    color: "#484d5c"
                    font.pixelSize: 16
                    font.family: HxStyle.cmsFontFamily
                }
            }
            Text {
                id: summary
                objectName: "summaryText"
                x: (parent.width - 236) / 2
                y: 54
                text: qsTr("visitors number %1 number").arg(registrationObj.registeredCount)
                color: "#484d5c"
                font.pixelSize: 12
                font.family: HxStyle.cmsFontFamily
            }
            Rectangle {
                id: line
                x: (parent.width - 236) / 2
                anchors { top: summary.bottom; topMargin: 6 }
                width: 236
                height: 1
                color: "#e5e5e5"
            }
            HxRegistrationListView {
                objectName: "memberList"
                anchors { horizontalCenter: parent.horizontalCenter; top: line.bottom; topMargin: 8 }
                model: registrationObj.registeredStuModel
            }
            Row {
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
                spacing: 16
                HxRaisedButton {
                    objectName: "closeButton"
                    width: 112
                    height: 40
                    text: qsTr("close")
                    onClicked: root.close()
                }
                HxStrokedButton {
                    objectName: "againButton"
                    width: 112
                    height: 40
                    text: qsTr("register again")
                    onClicked: registrationObj.beginRegister()
                }
            }
        }
    }

    Component {
        id: recordPage
        Item {
            HxRegistrationListView {
                objectName: "memberList"
                anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 32 }
                model: registrationObj.registeredStuModel
            }
            Row {
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
                spacing: 16
                HxStrokedButton {
                    objectName: "backButton"
                    width: 112
                    height: 40
                    text: qsTr("back")
                    onClicked: root.showPage(0)
                }
                HxRaisedButton {
                    objectName: "closeButton"
                    width: 112
                    height: 40
                    text: qsTr("close")
                    onClicked: root.close()
                }
            }
        }
    }

    Component {
        id: loadingPage
        Item {
            HxBusyImage {
                objectName: "busyImage"
                anchors.centerIn: parent
                source: "qrc:/HxQuick/Registration/1.0/res/busy.svg"
            }
        }
    }

    Component {
        id: failurePage
        Item {
            Column {
                anchors.centerIn: parent
                spacing: 16
                HxColorIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 50
                    height: 50
                    source: "qrc:/HxQuick/Registration/1.0/res/failed.svg"
                    color: HxStyle.primaryColor
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("loading failed,please restart later")
                    color: "#737885"
                    font.pixelSize: 18
                    font.family: HxStyle.cmsFontFamily
                }
                HxRaisedButton {
                    objectName: "restartButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 112
                    height: 48
                    text: qsTr("restart loading")
                    font.pixelSize: 16
                    onClicked: root.retry()
                }
            }
        }
    }
}
