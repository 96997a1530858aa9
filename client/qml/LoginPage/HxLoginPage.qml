import QtQuick 2.15
import QtQuick.Controls 2.15
import HxQuick.Controls 1.0
import HxQuick.Teacher 1.0

// The sign-in form: user name and room pass code go to the kernel, whose
// status and error text the page shows.
Rectangle {
    id: root
    objectName: "HxLoginPage"
    color: "#fafafa"
    enabled: HxKernel.status !== HxKernel.SignedIn
    HxEventTrackingScope.category: qsTr("LoginPage")

    readonly property bool hasError: HxKernel.errorString !== ""
    // The pass code field's two popups show only when the teacher asks for
    // them: each is loaded and made then, which keeps their shadows (a blur
    // each) out of what the window loads and makes before it first shows.
    property QtObject historyList: null
    property QtObject inputMenu: null

    function makePopup(file) {
        const component = Qt.createComponent(file)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        return component.createObject(passwordFrame)
    }

    function historyPopup() {
        if (!historyList) {
            historyList = makePopup("HxHistoryPasswordList.qml")
            if (historyList) {
                historyList.y = Qt.binding(function() { return passwordFrame.height })
                historyList.signalItemClicked.connect(function(password) { passwordField.text = password })
            }
        }
        return historyList
    }

    function inputMenuPopup() {
        if (!inputMenu) {
            inputMenu = makePopup("HxInputBoxMenu.qml")
            if (inputMenu)
                inputMenu.pasteOnClicked.connect(function() { passwordField.paste() })
        }
        return inputMenu
    }

    function signIn() {
        signInButton.forceActiveFocus()
        if (usernameField.text === "") {
            usernameField.forceActiveFocus()
            return
        }
        if (passwordField.text === "") {
            passwordField.forceActiveFocus()
            return
        }
        HxKernel.signIn(usernameField.text, passwordField.text)
    }

    function versionText() {
        var text = ""
        if (HxVersion.version !== "")
            text = qsTr("version number:") + HxVersion.version
        if (HxVersion.commitId.length > 8)
            text += "/" + HxVersion.commitId.substring(0, 8)
        return text
    }

    Component.onCompleted: {
        if (HxKernelReplica.password !== "")
            HxKernel.signIn(HxKernelReplica.username, HxKernelReplica.password)
        else if (usernameField.text === "")
            usernameField.forceActiveFocus()
        else
            passwordField.forceActiveFocus()
    }

    // Six clicks within three seconds open the data folder.
    MouseArea {
        id: dataFolderOpener
        objectName: "dataFolderOpener"
        property int clicks: 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64
        onClicked: {
            if (!dataFolderTimer.running) {
                clicks = 0
                dataFolderTimer.start()
            } else {
                ++clicks
            }
        }
        Timer {
            id: dataFolderTimer
            interval: 3000
            onTriggered: if (dataFolderOpener.clicks > 4) HxKernel.openLocalDir()
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 54
        spacing: 16
        Image {
            width: 34
            height: 34
            source: "qrc:/LoginPage/res/logo.png"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("HxLive")
            font.family: HxStyle.cmsFontFamily
            font.pixelSize: 22
            font.bold: true
            color: HxStyle.primaryText
        }
    }

    Column {
        width: 260
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 54

        Rectangle {
            width: 260
            height: 38
            radius: 4
            color: "#ffffff"
            border.width: 1
            border.color: "#e6e6e6"
            HxColorIcon {
                id: usernameIcon
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: "qrc:/LoginPage/res/username.svg"
                color: "#9699a3"
            }
            HxTextField {
                id: usernameField
                objectName: "usernameField"
                anchors.left: usernameIcon.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: qsTr("Please type username")
                maximumLength: 15
                text: HxKernelReplica.username
                onTextChanged: HxKernel.errorString = ""
                onActiveFocusChanged: if (activeFocus) HxKernel.errorString = ""
                onAccepted: root.signIn()
            }
        }

        Item { width: 1; height: 24 }

        Rectangle {
            id: passwordFrame
            width: 260
            height: 38
            radius: 4
            color: "#ffffff"
            border.width: 1
            border.color: root.hasError ? HxStyle.dangerColor : "transparent"
            Behavior on border.color { ColorAnimation { duration: 225 } }
            HxColorIcon {
                id: passwordIcon
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: "qrc:/LoginPage/res/password.svg"
                color: "#9699a3"
            }
            HxTextField {
                id: passwordField
                objectName: "passwordField"
                property bool clicked: false
                anchors.left: passwordIcon.right
                anchors.leftMargin: 8
                anchors.right: errorMark.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: qsTr("Please type token")
                maximumLength: 15
                // The pass code opens the room: never shown in clear.
                echoMode: TextInput.Password
                validator: RegularExpressionValidator { regularExpression: /[0-9a-zA-Z ]*/ }
                text: HxKernelReplica.password
                onTextChanged: {
                    if (text.indexOf(" ") >= 0) {
                        text = text.replace(/ /g, "")
                        return
                    }
                    HxKernel.errorString = ""
                    if (root.historyList)
                        root.historyList.close()
                }
                onActiveFocusChanged: if (activeFocus) HxKernel.errorString = ""
                onAccepted: root.signIn()
                onPressed: {
                    clicked = true
                    clickTimer.restart()
                }
                onReleased: {
                    if (event.button === Qt.LeftButton && clicked && HxKernelReplica.passwordList.length > 0
                            && root.historyPopup())
                        root.historyList.open()
                }
                Timer {
                    id: clickTimer
                    interval: 300
                    onTriggered: passwordField.clicked = false
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onReleased: {
                        const menu = root.inputMenuPopup()
                        if (!menu)
                            return
                        menu.pasteAvailable = passwordField.canPaste
                        menu.x = passwordFrame.mapFromItem(passwordField, mouse.x, mouse.y).x + 5
                        menu.y = passwordFrame.mapFromItem(passwordField, mouse.x, mouse.y).y + 5
                        menu.open()
                    }
                }
            }
            HxColorIcon {
                id: errorMark
                objectName: "errorMark"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: "qrc:/LoginPage/res/password-error.svg"
                color: "#df3c39"
                opacity: root.hasError ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 225; easing.type: Easing.OutCubic } }
                MouseArea {
                    anchors.fill: parent
                    enabled: errorMark.opacity > 0
                    onClicked: {
                        passwordField.clear()
                        passwordField.forceActiveFocus()
                    }
                }
            }
        }

        Item {
            width: 260
            height: 24
            Text {
                id: errorLabel
                objectName: "errorLabel"
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: root.hasError ? 0 : -6
                width: parent.width
                elide: Text.ElideRight
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 12
                color: "#ff0000"
                opacity: root.hasError ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 225; easing.type: Easing.OutCubic } }
                Behavior on anchors.verticalCenterOffset { NumberAnimation { duration: 225; easing.type: Easing.OutCubic } }
                Connections {
                    target: HxKernel
                    function onErrorStringChanged() {
                        if (HxKernel.errorString !== "")
                            errorLabel.text = HxKernel.errorString
                    }
                }
            }
        }

        HxRaisedButton {
            id: signInButton
            objectName: "signInButton"
            width: 260
            height: 38
            text: qsTr("Sign In")
            font.pixelSize: 20
            font.bold: true
            size: HxControls.Large
            loading: HxKernel.status !== HxKernel.Unsigned
            onClicked: if (!loading) root.signIn()
        }
    }

    Text {
        objectName: "versionLine"
        x: 15
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 15
        text: root.versionText()
        visible: text !== ""
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 12
        color: "#737885"
    }
}
