import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// Every HxQuick.Controls type and member that the chat room's QML uses.
Item {
    id: root
    width: 450
    height: 600
    property int clicks: 0

    function missing(object, members) {
        var absent = []
        for (var i = 0; i < members.length; ++i) {
            if (object[members[i]] === undefined)
                absent.push(members[i])
        }
        return absent
    }

    function touch() {
        var absent = []
        absent = absent.concat(missing(HxStyle, ["primaryColor", "primaryText", "secondaryText", "cmsFontFamily"]))
        absent = absent.concat(missing(icon, ["source", "color", "imageItem"]))
        absent = absent.concat(missing(check, ["isHasShadow", "isChecked", "borderWidth", "borderColor", "textColor",
            "radius", "text", "font", "leftPadding", "rightPadding", "topPadding", "bottomPadding", "clicked", "containsMouse"]))
        absent = absent.concat(missing(dialog, ["minimumWidth", "minimumHeight", "maximumWidth", "maximumHeight",
            "titleText", "bodyText", "messageTextColor", "buttonText", "show", "accepted", "rejected", "visible"]))
        absent = absent.concat(missing(shadow, ["color", "elevation", "radius", "implicitWidth"]))
        absent = absent.concat(missing(tip, ["text", "font", "visible"]))
        absent = absent.concat(missing(basic, ["text", "font", "leftPadding", "rightPadding", "topPadding", "bottomPadding", "clicked"]))
        absent = absent.concat(missing(stroked2, ["text", "font", "leftPadding", "rightPadding", "clicked"]))
        if (icon.imageItem.sourceSize.width !== 15)
            absent.push("imageItem.sourceSize")
        dialog.show()
        if (!dialog.visible)
            absent.push("show")
        dialog.close()
        return absent
    }

    Column {
        HxColorIcon {
            id: icon
            width: 15
            height: 15
            source: "qrc:/HxQuick/Controls/1.0/icons/close.svg"
            color: HxStyle.primaryColor
            imageItem.sourceSize: Qt.size(15, 15)
            Behavior on color { HxColorAnimation {} }
        }
        Rectangle {
            height: 30
            width: 100
            Behavior on height { HxValueAnimation {} }
        }
        HxCheckButton {
            id: check
            width: 124
            height: 32
            isHasShadow: false
            isChecked: true
            borderWidth: 0
            borderColor: "#cccccc"
            textColor: "#484d5c"
            radius: 16
            text: "publish"
            font.pixelSize: 12
            font.family: HxStyle.cmsFontFamily
            leftPadding: 10
            rightPadding: 10
            topPadding: 0
            bottomPadding: 0
            onClicked: root.clicks++
        }
        HxBasicButton2 {
            id: basic
            width: 60
            height: 20
            text: "ban to question"
            leftPadding: 0
            rightPadding: 0
            topPadding: 0
            bottomPadding: 0
            font.pixelSize: 12
            onClicked: root.clicks++
        }
        HxStrokedButton2 {
            id: stroked2
            width: 48
            height: 18
            text: "cancel"
            leftPadding: 11
            rightPadding: 11
            font.pixelSize: 12
            onClicked: root.clicks++
        }
        HxShadowBox {
            id: shadow
            color: "white"
            elevation: 2
            radius: 4
            implicitWidth: 177
            height: 70
        }
    }
    HxToolTip { id: tip; text: "face"; font.pixelSize: 12; font.family: HxStyle.cmsFontFamily; visible: false }
    HxWarningDialog {
        id: dialog
        minimumWidth: 560
        minimumHeight: 224
        maximumWidth: 560
        maximumHeight: 224
        titleText: "are you sure to hang up the call?"
        bodyText: "after hang up,you can not talk to the student"
        messageTextColor: HxStyle.primaryColor
        buttonText: ["cancel", "confirm"]
        onAccepted: root.clicks++
        onRejected: root.clicks--
    }
}
