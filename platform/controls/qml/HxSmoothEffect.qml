import QtQuick 2.12

// Smooths skin in its source: an edge-keeping blur whose reach grows with
// `smooth` (0 leaves the picture unchanged; 0.1 reaches about 10 pixels).
// Neighbours much unlike the centre weigh little, so outlines stay sharp.
HxEffectBase {
    id: root
    property real smooth: 0
    property var src: sourceTexture
    property size step: Qt.size(width > 0 ? Math.max(0, smooth) * 25 / width : 0,
                                height > 0 ? Math.max(0, smooth) * 25 / height : 0)
    fragmentShader: "
        varying highp vec2 qt_TexCoord0;
        uniform sampler2D src;
        uniform highp vec2 step;
        uniform lowp float qt_Opacity;
        void main() {
            highp vec4 centre = texture2D(src, qt_TexCoord0);
            highp vec4 sum = vec4(0.0);
            highp float weights = 0.0;
            for (int i = -4; i <= 4; ++i) {
                for (int j = -4; j <= 4; ++j) {
                    highp vec4 c = texture2D(src, qt_TexCoord0 + vec2(float(i), float(j)) * step);
                    highp float d = distance(c.rgb, centre.rgb);
                    highp float w = exp(-d * d * 8.0);
                    sum += c * w;
                    weights += w;
                }
            }
            gl_FragColor = (sum / weights) * qt_Opacity;
        }"
}
