import QtQuick 2.12

// The strip across the top of a frameless window by which it is dragged;
// given a `helper`, it registers itself as a drag area.
Rectangle {
    id: root
    property var helper: null
    width: parent ? parent.width : 0
    height: HxStyle.titleBarHeight
    color: "#ffffff"
    onHelperChanged: {
        if (helper) {
            helper.addIncludeItem(root)
            helper.setTitleBarHeight(height)
        }
    }
}
