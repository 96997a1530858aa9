// The video effect filter family: a thin shim over CVideoEffectFilter.
#include "mediasdk.h"

#include "cvideoeffectfilter.h"

#include <new>

namespace {
CVideoEffectFilter *filter(HX_HANDLE h)
{
    return static_cast<CVideoEffectFilter *>(h);
}
} // namespace

HX_HANDLE HX_CreateVideoEffectFilter(void)
{
    return new (std::nothrow) CVideoEffectFilter;
}

int HX_SetVideoEffectParam(HX_HANDLE h, float brightness, float contrast, float saturation)
{
    if (!h)
        return -1;
    filter(h)->SetParams(brightness, contrast, saturation);
    return 0;
}

int HX_InitVideoEffectFilter(HX_HANDLE h, int width, int height, int rate)
{
    if (!h)
        return -1;
    return filter(h)->Init(width, height, rate);
}

int HX_AjustVideoEffect(HX_HANDLE h, unsigned char *in, int width, int height, unsigned char *out)
{
    if (!h)
        return -1;
    return filter(h)->Adjust(in, width, height, out);
}

int HX_UnInitVideoEffectFilter(HX_HANDLE h)
{
    if (!h)
        return -1;
    filter(h)->UnInit();
    return 0;
}

int HX_ReleaseVideoEffectFilter(HX_HANDLE h)
{
    delete filter(h);
    return 0;
}
