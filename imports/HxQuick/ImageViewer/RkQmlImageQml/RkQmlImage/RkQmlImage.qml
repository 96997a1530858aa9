import QtQuick 2.12
import RkQmlImage 1.0

// An Image whose source may go through the cache: prefix + "file:///...".
// Reading `nothing` makes the singleton, and with it the provider.
Image {
    readonly property string prefix: "image://RkQmlImage/"
    readonly property var nothing: RkQmlImageGlobal.nothing
}
