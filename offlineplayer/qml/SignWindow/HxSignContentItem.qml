import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0
import "../Controls"

// The sign-in form: remembered accounts, the token, the switches and the
// links to the account site.
Item {
    id: root
    readonly property var accounts: HxKernel.accounts
    property string lastError

    function signIn() {
        if (userField.text === "") {
            userField.forceActiveFocus()
            return
        }
        if (passwordField.text === "") {
            passwordField.forceActiveFocus()
            return
        }
        HxKernel.signIn(userField.text, passwordField.text)
    }
    function fillFromAccount() {
        userField.loading = true
        userField.text = accounts.username
        passwordField.text = accounts.password
        userField.loading = false
    }

    Connections {
        target: HxKernel
        function onErrorStringChanged() {
            if (HxKernel.errorString !== "")
                root.lastError = HxKernel.errorString
        }
    }
    Connections {
        target: root.accounts
        function onUpdateUserinfoSuccess() { root.fillFromAccount() }
    }
    Component.onCompleted: {
        fillFromAccount()
        if (accounts.autoLogin && !accounts.switchUser)
            signIn()
        else if (userField.text === "")
            userField.forceActiveFocus()
        else
            passwordField.forceActiveFocus()
    }

    Row {
        y: 75
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        Image {
            width: 34
            height: 34
            sourceSize: Qt.size(34, 34)
            source: "qrc:/Controls/logo.svg"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "HxOfflinePlayer"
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
        anchors.bottomMargin: 40
        spacing: 12

        Rectangle {
            id: userFrame
            width: parent.width
            height: 38
            radius: 4
            border.color: "#e6e6e6"
            HxColorIcon {
                x: 12
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/SignWindow/res/user.svg"
                color: "#9699a3"
            }
            HxTextField {
                id: userField
                objectName: "userNameField"
                property bool loading: false
                property double pressedAt: 0
                x: 38
                width: parent.width - 44
                height: parent.height
                placeholderText: qsTr("Please type username")
                maximumLength: 15
                onActiveFocusChanged: if (activeFocus) HxKernel.errorString = ""
                onTextEdited: {
                    HxKernel.errorString = ""
                    passwordField.text = ""
                    accountList.close()
                    accountTimer.restart()
                }
                onAccepted: root.signIn()
                onPressed: pressedAt = Date.now()
                onReleased: {
                    if (event.button === Qt.LeftButton && Date.now() - pressedAt <= 300
                            && root.accounts.accountList.length > 0)
                        accountList.open()
                }
            }
            Timer {
                id: accountTimer
                interval: 300
                onTriggered: root.accounts.getAccountInfo(userField.text)
            }
            HxUserNameList {
                id: accountList
                y: parent.height
                model: root.accounts.accountList
                onChosen: {
                    userField.text = name
                    root.accounts.getAccountInfo(name)
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 38
            radius: 4
            border.color: HxKernel.errorString !== "" ? HxStyle.dangerColor : "#e6e6e6"
            HxTextField {
                id: passwordField
                objectName: "passwordField"
                x: 12
                width: parent.width - 44
                height: parent.height
                placeholderText: qsTr("Please type token")
                echoMode: TextInput.PasswordEchoOnEdit
                maximumLength: 20
                // Spaces never belong to a token: they go as they are typed or pasted.
                onTextChanged: {
                    var stripped = text.replace(/\s/g, "")
                    if (stripped !== text) {
                        text = stripped
                        return
                    }
                    if (!userField.loading) {
                        root.accounts.password = text
                        HxKernel.errorString = ""
                    }
                }
                onAccepted: root.signIn()
            }
            HxColorIcon {
                width: 20
                height: 20
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/SignWindow/res/error.svg"
                color: "#df3c39"
                opacity: HxKernel.errorString !== "" ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 225; easing.type: Easing.OutCubic } }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        passwordField.text = ""
                        passwordField.forceActiveFocus()
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 24
            clip: true
            Text {
                objectName: "signError"
                width: parent.width
                height: parent.height
                readonly property bool shown: HxKernel.errorString !== ""
                y: shown ? 0 : -6
                opacity: shown ? 1 : 0
                Behavior on y { NumberAnimation { duration: 225; easing.type: Easing.OutCubic } }
                Behavior on opacity { NumberAnimation { duration: 225; easing.type: Easing.OutCubic } }
                // The server's words, never its markup.
                textFormat: Text.PlainText
                text: root.lastError
                color: "#ff0000"
                font.family: HxStyle.cmsFontFamily
                font.pixelSize: 12
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }

        Item {
            width: parent.width
            height: 24
            HxCircleCheck {
                anchors.left: parent.left
                text: qsTr("Remember")
                checked: root.accounts.rememberPassword
                onClicked: root.accounts.rememberPassword = !root.accounts.rememberPassword
            }
            HxCircleCheck {
                anchors.right: parent.right
                text: qsTr("autoLogin")
                checked: root.accounts.autoLogin
                onClicked: root.accounts.autoLogin = !root.accounts.autoLogin
            }
        }

        HxRaisedButton {
            objectName: "signInButton"
            width: parent.width
            height: 38
            size: HxControls.Large
            font.pixelSize: 20
            font.bold: true
            text: qsTr("Sign In")
            loading: HxKernel.status !== HxKernel.Unsigned
            onClicked: root.signIn()
        }

        Item {
            width: parent.width
            height: 20
            HxLinkTextItem {
                anchors.left: parent.left
                text: qsTr("Register")
                linkUrl: HxKernel.registerUrl
            }
            HxLinkTextItem {
                anchors.right: parent.right
                text: qsTr("Forget?")
                linkUrl: HxKernel.forgetPasswordUrl
            }
        }
    }
}
