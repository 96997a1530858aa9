import QtQuick 2.12

// Shared by the picture effects: the source item as a texture, drawn through
// the effect's fragment shader in the effect's own place.
ShaderEffect {
    id: root
    property Item source: null
    property bool hideSource: false
    readonly property var sourceTexture: proxy

    implicitWidth: source ? source.width : 0
    implicitHeight: source ? source.height : 0

    ShaderEffectSource {
        id: proxy
        sourceItem: root.source
        hideSource: root.hideSource
        visible: false
        smooth: true
    }
}
