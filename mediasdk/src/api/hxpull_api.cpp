// The old pull family: a handle record that holds the puller and the
// caller's callbacks.
#include "mediasdk.h"

#include "csdkhandle.h"
#include "cstreampuller.h"

#include <new>

namespace {
// Ties the puller to the caller's callbacks. The puller is given the address of owner, so the
// record must stay where it is and outlive the puller. The destructor body runs before the members
// are destroyed, so owner is still valid while the puller is being deleted.
struct PullHandle : public CSdkHandle
{
    static constexpr HandleFamily Family = HandleFamily::Pull;

    PullHandle()
        : CSdkHandle(Family)
    {
        owner.handle = handle();
    }
    ~PullHandle() override { delete puller; } // stops first

    CStreamPuller *puller = nullptr;
    CStreamPuller::Owner owner;
};

PullHandle *record(HX_HANDLE h)
{
    return HandleObject<PullHandle>(h);
}

CStreamPuller *puller(HX_HANDLE h)
{
    PullHandle *handle = record(h);
    return handle ? handle->puller : nullptr;
}
} // namespace

HX_HANDLE HX_CreatePull(void)
{
    auto *created = new (std::nothrow) PullHandle;
    return created ? created->handle() : nullptr;
}

void HX_ReleasePull(HX_HANDLE h)
{
    ReleaseHandle<PullHandle>(h);
}

// The callbacks are kept in the record and not in the puller, so this works before HX_InitPull has
// created one.
int HX_SetCALLBACK_PULL(HX_HANDLE h, HX_CALLBACK_VIDEO video, HX_CALLBACK_AUDIO audio, void *user)
{
    PullHandle *handle = record(h);
    if (!handle)
        return -1;
    handle->owner.video = video;
    handle->owner.audio = audio;
    handle->owner.user = user;
    return 0;
}

int HX_InitPull(HX_HANDLE h, const char *url, void *window, bool withAudio, int timeoutMs)
{
    PullHandle *handle = record(h);
    if (!handle)
        return -1;
    // The puller is created by the first init and reused by later ones. It stays even when
    // InitPullStream fails, so from then on start and stop reach the puller instead of ending in
    // the -1 given here for a missing one.
    if (!handle->puller) {
        handle->puller = new (std::nothrow) CStreamPuller(&handle->owner);
        if (!handle->puller)
            return -1;
    }
    return handle->puller->InitPullStream(url, window, withAudio, timeoutMs);
}

int HX_StartPull(HX_HANDLE h)
{
    CStreamPuller *p = puller(h);
    return p ? p->StartPullStream() : -1;
}

int HX_StopPull(HX_HANDLE h)
{
    CStreamPuller *p = puller(h);
    return p ? p->StopPullStream() : -1;
}

// The result of the stop is ignored, so a stream that was not running can still be started; the
// answer is that of the start alone. The puller is kept and InitPullStream is not called again.
int HX_ReStartPull(HX_HANDLE h)
{
    CStreamPuller *p = puller(h);
    if (!p)
        return -1;
    p->StopPullStream();
    return p->StartPullStream();
}

int HX_SetAudioVolume_PULL(HX_HANDLE h, int volume)
{
    CStreamPuller *p = puller(h);
    if (!p)
        return -1;
    p->SetVolume(volume);
    return 0;
}

// Before the first HX_InitPull there is no puller to ask: the answer is -1 and volume is left
// unchanged.
int HX_GetAudioVolume_PULL(HX_HANDLE h, int &volume)
{
    CStreamPuller *p = puller(h);
    if (!p)
        return -1;
    volume = p->Volume();
    return 0;
}
