// The video effect filter family: a thin shim over CVideoEffectFilter.
#include "mediasdk.h"

#include "cvideoeffectfilter.h"

#include <new>

namespace {
// The callers below turn a null result into -1 without touching the filter.
CVideoEffectFilter *filter(HX_HANDLE h)
{
    return HandleObject<CVideoEffectFilter>(h);
}
} // namespace

HX_HANDLE HX_CreateVideoEffectFilter(void)
{
    // With nothrow, a failed allocation of the object becomes a null handle for the caller instead
    // of a bad_alloc.
    auto *created = new (std::nothrow) CVideoEffectFilter;
    return created ? created->handle() : nullptr;
}

int HX_SetVideoEffectParam(HX_HANDLE h, float brightness, float contrast, float saturation)
{
    CVideoEffectFilter *f = filter(h);
    if (!f)
        return -1;
    f->SetParams(brightness, contrast, saturation);
    return 0;
}

int HX_InitVideoEffectFilter(HX_HANDLE h, int width, int height, int rate)
{
    CVideoEffectFilter *f = filter(h);
    if (!f)
        return -1;
    return f->Init(width, height, rate);
}

// The size comes with every frame and is passed on beside the one given to
// HX_InitVideoEffectFilter; this layer does not compare the two.
int HX_AjustVideoEffect(HX_HANDLE h, unsigned char *in, int width, int height, unsigned char *out)
{
    CVideoEffectFilter *f = filter(h);
    if (!f)
        return -1;
    return f->Adjust(in, width, height, out);
}

int HX_UnInitVideoEffectFilter(HX_HANDLE h)
{
    CVideoEffectFilter *f = filter(h);
    if (!f)
        return -1;
    f->UnInit();
    return 0;
}

// Answers 0 for whatever handle it gets, so the result does not tell whether a filter was
// released.
int HX_ReleaseVideoEffectFilter(HX_HANDLE h)
{
    ReleaseHandle<CVideoEffectFilter>(h);
    return 0;
}
