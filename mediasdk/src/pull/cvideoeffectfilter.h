#ifndef CVIDEOEFFECTFILTER_H
#define CVIDEOEFFECTFILTER_H

#include "csdkhandle.h"
#include "ffmpegptr.h"

#include <cstdint>

// Brightness, contrast and saturation of I420 frames through FFmpeg's "eq"
// filter. The values are 0..100 style: 50, 50, 25 leave a picture as it
// is; brightness maps to -1..1, contrast to -1..3, saturation to 0..4 (eq
// takes at most 3).
class CVideoEffectFilter : public CSdkHandle
{
public:
    static constexpr HandleFamily Family = HandleFamily::VideoEffect;
    static constexpr float DefaultBrightness = 50.f;
    static constexpr float DefaultContrast = 50.f;
    static constexpr float DefaultSaturation = 25.f;

    CVideoEffectFilter()
        : CSdkHandle(Family)
    {
    }
    CVideoEffectFilter(const CVideoEffectFilter &) = delete;
    CVideoEffectFilter &operator=(const CVideoEffectFilter &) = delete;
    ~CVideoEffectFilter() override;

    void SetParams(float brightness, float contrast, float saturation);
    // Resets the values to the defaults and builds the graph; -1 when the
    // graph cannot be allocated.
    int Init(int width, int height, int rate);
    // 0, also when the graph gives no frame (out is then left as it is).
    int Adjust(const uint8_t *in, int width, int height, uint8_t *out);
    void UnInit();

    // The text the eq filter is given for the applied values.
    static void Describe(float brightness, float contrast, float saturation, char *text, int size);

private:
    int build();
    void freeGraph();

    int m_height = 0;
    int m_width = 0;
    int m_rate = 0;
    AVFilterGraphPtr m_graph;
    AVFilterContext *m_source = nullptr;
    AVFilterContext *m_sink = nullptr;
    float m_brightness = DefaultBrightness;
    float m_contrast = DefaultContrast;
    float m_saturation = DefaultSaturation;
    float m_appliedBrightness = DefaultBrightness;
    float m_appliedContrast = DefaultContrast;
    float m_appliedSaturation = DefaultSaturation;
};

#endif // CVIDEOEFFECTFILTER_H
