import QtQuick 2.12
import RkQmlImage 1.0

// A BorderImage of a picture served through the cache.
BorderImage {
    property url cacheImageSource
    readonly property var nothing: RkQmlImageGlobal.nothing
    source: "image://RkQmlImage/" + cacheImageSource
}
