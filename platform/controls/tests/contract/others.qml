import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.Controls 1.0

// Every HxQuick.Controls type and member that the classroom tools, the
// device pages and the offline player use.
Window {
    id: root
    width: 800
    height: 600
    property int closings: 0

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
        absent = absent.concat(missing(HxStyle, ["titleBarHeight", "cmsFontFamily", "primaryColor", "primaryText",
            "textColor", "dangerColor", "dividerColor", "backgroundColor", "alternateColor", "accentBgColor"]))
        absent = absent.concat(missing(HxControls, ["Large"]))
        absent = absent.concat(missing(helper, ["addIncludeItem", "addExcludeItem", "setTitleBarHeight"]))
        absent = absent.concat(missing(titleBar, ["helper"]))
        absent = absent.concat(missing(buttonBox, ["window", "helper", "minimizeButtonVisible", "maximizeButtonVisible",
            "closeButtonVisible"]))
        absent = absent.concat(missing(caption, ["icon", "text", "textColor"]))
        absent = absent.concat(missing(loader, ["source", "find", "activate", "destroyWindow", "windowClosing"]))
        absent = absent.concat(missing(dialog, ["title", "titleString", "modality", "close"]))
        absent = absent.concat(missing(warning, ["titleText", "buttonText", "visible", "closing"]))
        absent = absent.concat(missing(raised, ["text", "enabled", "clicked", "font", "size", "loading", "containsMouse"]))
        absent = absent.concat(missing(stroked, ["text", "enabled", "clicked"]))
        absent = absent.concat(missing(iconButton, ["source", "normalColor", "containsMouse", "clicked"]))
        absent = absent.concat(missing(check, ["isChecked", "isHasShadow", "borderColor", "leftPadding", "font", "text", "clicked"]))
        absent = absent.concat(missing(basic, ["leftPadding", "font", "text", "clicked"]))
        absent = absent.concat(missing(colorIcon, ["source", "color", "rotation", "imageItem"]))
        absent = absent.concat(missing(roundIcon, ["source"]))
        absent = absent.concat(missing(shadow, ["color", "elevation", "radius", "border"]))
        absent = absent.concat(missing(card, ["titleText", "bodyHeight"]))
        absent = absent.concat(missing(tip, ["text", "delay", "visible", "x", "y", "font"]))
        absent = absent.concat(missing(tips, ["arrowLength", "arrowX", "bgRadius", "contentWMargins", "contentHMargins",
            "contentFontSize", "contentString", "open", "close"]))
        absent = absent.concat(missing(alerts, ["categoryId"]))
        absent = absent.concat(missing(overrun, ["inputString", "inactivatColor"]))
        absent = absent.concat(missing(combo, ["downListMargin", "textLeftPadding", "highlightedIndex"]))
        absent = absent.concat(missing(draggable, ["draggableWidth", "draggableHeight", "minimumWidth", "minimumHeight",
            "maximumWidth", "maximumHeight"]))
        absent = absent.concat(missing(smoothEffect, ["source", "smooth"]))
        absent = absent.concat(missing(whiteningEffect, ["source", "whitening"]))
        absent = absent.concat(missing(mirrorEffect, ["source"]))

        var w = loader.find()
        if (!w)
            absent.push("HxWindowLoader.find")
        else {
            w.show()
            w.close()
        }
        if (closings !== 1)
            absent.push("HxWindowLoader.onWindowClosing")
        loader.destroyWindow()
        tips.open()
        tips.close()
        dialog.close()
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
        helper: helper
        color: "#2E2E36"
        HxWindowCaption { id: caption; icon: "qrc:/HxQuick/Controls/1.0/icons/phone.svg"; text: "lesson"; textColor: "white" }
        HxWindowButtonBox {
            id: buttonBox
            anchors.right: parent.right
            window: root
            helper: helper
            minimizeButtonVisible: true
            maximizeButtonVisible: true
            closeButtonVisible: true
        }
    }
    HxWindowLoader {
        id: loader
        source: Qt.resolvedUrl("window.qml")
        onWindowClosing: {
            close.accepted = true
            root.closings++
        }
    }
    HxDialog { id: dialog; title: "Field Effect"; titleString: "Field Effect"; modality: Qt.NonModal; width: 430; height: 225 }
    HxWarningDialog { id: warning; titleText: "t"; buttonText: ["", "OK"]; visible: false; onClosing: {} }
    Column {
        HxRaisedButton { id: raised; text: "Start"; enabled: true; font.pixelSize: 16; size: HxControls.Large; loading: false; onClicked: {} }
        HxStrokedButton { id: stroked; text: "register again"; enabled: true; onClicked: {} }
        HxIconButton { id: iconButton; source: "qrc:/HxQuick/Controls/1.0/icons/close.svg"; normalColor: HxStyle.accentBgColor; onClicked: {} }
        HxCheckButton { id: check; text: "start apprise"; isChecked: true; isHasShadow: false; borderColor: "#cccccc"
                        leftPadding: 0; rightPadding: 0; topPadding: 0; bottomPadding: 0; font.pixelSize: 14; onClicked: {} }
        HxBasicButton2 { id: basic; text: "b"; leftPadding: 0; font.pixelSize: 12; onClicked: {} }
        HxColorIcon { id: colorIcon; source: "qrc:/HxQuick/Controls/1.0/icons/close.svg"; color: "red"; rotation: 90; imageItem.sourceSize: Qt.size(20, 20) }
        HxRoundIcon { id: roundIcon; source: "qrc:/HxQuick/Controls/1.0/icons/phone.svg" }
        HxShadowBox { id: shadow; color: "white"; elevation: 2; radius: 4; border.color: "#e6e6e6"; border.width: 1 }
        HxCard { id: card; titleText: "card"; bodyHeight: 100; width: 300; HxCardBody {} }
        HxOverrunHintTextField { id: overrun; inputString: "x"; inactivatColor: "#f5f5f5" }
        HxComboBox { id: combo; model: ["a", "b"]; downListMargin: 4; textLeftPadding: 10 }
    }
    HxToolTip { id: tip; text: "Close Thumbnail"; delay: 300; visible: false; x: 10; y: 10; font.pixelSize: 12 }
    HxTransparentTips {
        id: tips
        arrowLength: 6; arrowX: 20; bgRadius: 4; contentWMargins: 12; contentHMargins: 8; contentFontSize: 12
        contentString: "tip"
    }
    HxTopAlertsView { id: alerts; categoryId: "HxPlayer" }
    Item {
        width: 270
        height: 204
        HxDraggable { id: draggable; draggableWidth: 800; draggableHeight: 600; minimumWidth: 270; minimumHeight: 204
                      maximumWidth: 270; maximumHeight: 204 }
    }
    Rectangle { id: picture; width: 64; height: 48; color: "#336699" }
    HxSmoothEffect { id: smoothEffect; source: picture; smooth: 0.055; width: 64; height: 48 }
    HxWhiteningEffect { id: whiteningEffect; source: picture; whitening: 4.5; width: 64; height: 48 }
    HxMirrorEffect { id: mirrorEffect; source: picture; width: 64; height: 48 }
}
