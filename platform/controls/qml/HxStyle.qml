pragma Singleton
import QtQuick 2.12

// The module's palette and metrics; every window reads them, none writes them.
QtObject {
    readonly property color primaryColor: "#ff5722"
    readonly property color lightPrimaryColor: "#ff895f"
    readonly property color primaryText: "#484d5c"
    readonly property color secondaryText: "#737885"
    readonly property color textColor: "#ffffff"
    readonly property color accentBgColor: "#30374a"
    readonly property color dividerColor: "#cccccc"
    readonly property color alternateColor: "#e6e6e6"
    readonly property color backgroundColor: "#f5f6fa"
    readonly property color dangerColor: "#df3c39"
    readonly property color notifyColor: "#4490f7"
    readonly property color warningColor: "#ffbf42"
    readonly property color successColor: "#52c41a"
    readonly property string cmsFontFamily: "Microsoft YaHei"
    readonly property string cmsFontFamilyLight: "Microsoft YaHei Light"
    readonly property int alternateHeight: 36
    readonly property int titleBarHeight: 40
}
