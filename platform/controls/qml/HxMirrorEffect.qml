import QtQuick 2.12

// Shows its source mirrored left to right.
HxEffectBase {
    id: root
    property var src: sourceTexture
    fragmentShader: "
        varying highp vec2 qt_TexCoord0;
        uniform sampler2D src;
        uniform lowp float qt_Opacity;
        void main() {
            gl_FragColor = texture2D(src, vec2(1.0 - qt_TexCoord0.x, qt_TexCoord0.y)) * qt_Opacity;
        }"
}
