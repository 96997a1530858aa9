import QtQuick 2.12
import HxQuick.Controls 1.0

// Every HxQuick.Controls type and member that the whiteboard's QML uses.
Item {
    id: root
    width: 400
    height: 100

    function missing(object, members) {
        var absent = []
        for (var i = 0; i < members.length; ++i) {
            if (object[members[i]] === undefined)
                absent.push(members[i])
        }
        return absent
    }

    function touch() {
        var absent = missing(HxStyle, ["primaryColor", "dividerColor", "textColor", "accentBgColor", "primaryText",
                                       "cmsFontFamilyLight"])
        return absent.concat(missing(icon, ["source", "color"]))
    }

    HxColorIcon {
        id: icon
        width: 22
        height: 22
        source: "qrc:/HxQuick/Controls/1.0/icons/close.svg"
        color: enabled ? Qt.darker(HxStyle.primaryColor, 1.2) : HxStyle.dividerColor
        Behavior on color { HxColorAnimation {} }
    }
    Rectangle {
        color: HxStyle.accentBgColor
        opacity: 0.6
        Text { color: HxStyle.textColor; font.family: HxStyle.cmsFontFamilyLight; text: "Add Page" }
    }
}
