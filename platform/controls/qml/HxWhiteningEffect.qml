import QtQuick 2.12

// Brightens its source: each channel c becomes log(c * (w - 1) + 1) / log(w)
// for a whitening strength w above 1, which lifts dark and middle tones and
// keeps black and white; w of 1 or less leaves the picture unchanged.
HxEffectBase {
    id: root
    property real whitening: 1.0
    property var src: sourceTexture
    property real strength: Math.max(1.0001, whitening)
    fragmentShader: "
        varying highp vec2 qt_TexCoord0;
        uniform sampler2D src;
        uniform highp float strength;
        uniform lowp float qt_Opacity;
        void main() {
            highp vec4 c = texture2D(src, qt_TexCoord0);
            highp vec3 rgb = c.a > 0.0 ? c.rgb / c.a : c.rgb;
            rgb = log(rgb * (strength - 1.0) + 1.0) / log(strength);
            gl_FragColor = vec4(rgb * c.a, c.a) * qt_Opacity;
        }"
}
