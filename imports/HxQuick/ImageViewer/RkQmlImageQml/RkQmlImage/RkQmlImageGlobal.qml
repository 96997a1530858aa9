pragma Singleton
import QtQuick 2.12
import QtQuick.Window 2.12
import RkQmlImageManage 1.0

// The engine's one manager: it brings the "RkQmlImage" provider, and its
// pixel ratio follows the screen's.
RkQmlImageManage {
    property var nothing
    devicePixelRatio: Screen.devicePixelRatio
}
