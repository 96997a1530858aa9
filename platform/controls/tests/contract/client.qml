import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Controls 1.0

// Every HxQuick.Controls type and member that the client's windows use.
Window {
    id: root
    width: 800
    height: 600
    HxEventTrackingScope.category: "ContractPage"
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
        absent = absent.concat(missing(HxStyle, ["primaryColor", "lightPrimaryColor", "primaryText", "secondaryText",
            "textColor", "accentBgColor", "dividerColor", "alternateColor", "backgroundColor", "dangerColor",
            "notifyColor", "warningColor", "cmsFontFamily", "alternateHeight", "titleBarHeight"]))
        absent = absent.concat(missing(HxControls, ["openUrl", "Large"]))
        absent = absent.concat(missing(HxTopAlertsCall, ["warning", "success", "danger"]))
        absent = absent.concat(missing(HxEventTracking, ["mouseClicked"]))
        absent = absent.concat(missing(helper, ["addIncludeItem", "addExcludeItem", "setTitleBarHeight", "showMinimized"]))
        absent = absent.concat(missing(caption, ["text", "icon"]))
        absent = absent.concat(missing(buttonBox, ["window", "helper", "minimizeButtonVisible", "maximizeButtonVisible",
            "qqNumber", "settingsButtonVisible", "settingsClicked"]))
        absent = absent.concat(missing(loader, ["source", "find", "exists", "activate", "destroyWindow"]))
        absent = absent.concat(missing(warning, ["visible", "show", "titleText", "bodyText", "buttonText", "accepted", "rejected"]))
        absent = absent.concat(missing(danger, ["visible", "show", "titleText", "bodyText", "buttonText", "accepted", "rejected"]))
        absent = absent.concat(missing(notify, ["visible", "show", "titleText", "bodyText", "buttonText", "accepted", "rejected"]))
        absent = absent.concat(missing(input, ["visible", "show", "titleString", "icon", "placeholderText", "maxLength",
            "text", "inputActive", "confirmBtnEnabled", "close", "accepted", "rejected"]))
        absent = absent.concat(missing(raised, ["text", "size", "loading", "clicked"]))
        absent = absent.concat(missing(stroked, ["text", "clicked"]))
        absent = absent.concat(missing(iconButton, ["source", "normalColor", "containsMouse", "clicked"]))
        absent = absent.concat(missing(textField, ["maximumLength", "textinput"]))
        absent = absent.concat(missing(overrun, ["inputString", "maxLength", "errorString", "abnormal", "countVisible", "inputFocus"]))
        absent = absent.concat(missing(combo, ["model", "currentIndex"]))
        absent = absent.concat(missing(toggle, ["checked"]))
        absent = absent.concat(missing(colorIcon, ["source", "color", "imageItem"]))
        absent = absent.concat(missing(shadow, ["elevation"]))
        absent = absent.concat(missing(card, ["titleText", "titleHeight", "bodyHeight"]))
        absent = absent.concat(missing(tip, ["text", "delay"]))
        absent = absent.concat(missing(tips, ["contentLoaderItem"]))
        absent = absent.concat(missing(draggable, ["minimumWidth", "minimumHeight", "maximumWidth", "maximumHeight",
            "aspectWidth", "aspectHeight", "resizeMargins", "canDrag", "dragFinished"]))

        HxEventTracking.mouseClicked(raised, "contract", { page: 1 })
        HxTopAlertsCall.warning("ContractPage", "w", "k")
        HxTopAlertsCall.success("ContractPage", "s", "k")
        HxTopAlertsCall.danger("ContractPage", "d", "")
        if (alerts.count !== 2)
            absent.push("HxTopAlertsView.categoryId")
        if (loader.exists() || loader.find() === null || !loader.exists())
            absent.push("HxWindowLoader.find")
        loader.destroyWindow()
        input.inputActive = true
        input.close()
        return absent
    }

    HxFramelessHelper {
        id: helper
        Component.onCompleted: {
            addIncludeItem(titleBar)
            addExcludeItem(buttonBox)
            setTitleBarHeight(HxStyle.titleBarHeight)
        }
    }
    HxWindowFrame {}
    HxWindowTitleBar {
        id: titleBar
        HxWindowCaption { id: caption; text: qsTr("HxLive"); icon: "qrc:/HxQuick/Controls/1.0/icons/phone.svg" }
        HxWindowButtonBox {
            id: buttonBox
            anchors.right: parent.right
            window: root
            helper: helper
            minimizeButtonVisible: true
            maximizeButtonVisible: false
            settingsButtonVisible: true
            qqNumber: "800800"
            onSettingsClicked: root.clicks++
        }
    }
    HxWindowLoader { id: loader; source: Qt.resolvedUrl("window.qml") }
    HxWarningDialog {
        id: warning
        titleText: "Are you sure you want to quit?"
        bodyText: "The application will quit when closing window"
        buttonText: ["Cancel", "Quit"]
        onAccepted: root.clicks++
        onRejected: root.clicks--
    }
    HxDangerDialog { id: danger; titleText: "t"; bodyText: "b"; buttonText: ["", "I Know"]; onAccepted: {}
        onRejected: {}
    }
    HxNotifyDialog { id: notify; titleText: "t"; bodyText: "b"; buttonText: ["cancel", "switch"]; onAccepted: {} }
    HxInputDialog {
        id: input
        titleString: "Personal information"
        icon: "qrc:/HxQuick/Controls/1.0/icons/phone.svg"
        placeholderText: "please input name"
        maxLength: 30
        text: "name"
        confirmBtnEnabled: text !== ""
        onAccepted: close()
    }
    Column {
        HxRaisedButton { id: raised; text: "Sign In"; size: HxControls.Large; loading: false; onClicked: root.clicks++ }
        HxStrokedButton { id: stroked; text: "Cancel"; onClicked: root.clicks++ }
        HxIconButton { id: iconButton; source: "qrc:/HxQuick/Controls/1.0/icons/close.svg"; normalColor: "#737885"; onClicked: {} }
        HxTextField { id: textField; maximumLength: 15; placeholderText: "Please type username" }
        HxOverrunHintTextField {
            id: overrun
            inputString: "room"
            maxLength: 30
            errorString: "The room name is not empty"
            abnormal: inputString === ""
            countVisible: true
            inputFocus: false
        }
        HxComboBox { id: combo; model: ["super", "high", "normal", "fluent"]; currentIndex: 2 }
        HxSwitch { id: toggle; checked: true }
        HxColorIcon { id: colorIcon; source: "qrc:/HxQuick/Controls/1.0/icons/close.svg"; color: HxStyle.primaryColor; imageItem.sourceSize: Qt.size(24, 24) }
        HxRoundIcon { source: "qrc:/HxQuick/Controls/1.0/icons/phone.svg"; width: 88; height: 88 }
        HxShadowBox { id: shadow; elevation: 4; width: 216; height: 100 }
        HxCard { id: card; titleText: "Information"; titleHeight: 56; bodyHeight: 132; width: 400; HxCardBody {} }
        HxProgressCircular2 { width: 24; height: 24 }
    }
    HxToolTip { id: tip; text: "version update"; delay: 0 }
    HxTransparentTips { id: tips; contentString: "uid" }
    HxTopAlertsView { id: alerts; categoryId: "ContractPage" }
    HxTopAlertsView { categoryId: "LiveWindow" }
    HxFocusArea {}
    Rectangle {
        id: pip
        width: 200
        height: 150
        color: "#484d5c"
        Behavior on color { HxColorAnimation {} }
        Behavior on opacity { HxValueAnimation {} }
        HxDraggable {
            id: draggable
            minimumWidth: 200
            minimumHeight: 150
            maximumWidth: root.height * 4 / 3
            maximumHeight: root.height
            aspectWidth: 400
            aspectHeight: 300
            resizeMargins: 8
            canDrag: true
            onDragFinished: root.clicks++
        }
    }
}
