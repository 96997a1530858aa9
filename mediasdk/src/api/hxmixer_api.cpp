// The AudioMix and AudioDivide families: thin shims over CAudioMix and
// DividePCM that check the handle and forward the blocks to the caller.
#include "mediasdk.h"

#include "caudiohandle.h"
#include "caudiomix.h"
#include "cdividepcm.h"

#include <new>

namespace {

CAudioHandle *mixHandle(HX_HANDLE h)
{
    return HandleObject<CAudioHandle>(h);
}

// Null for a refused handle and also before HX_InitAudioMix. The mixer exports answer -1 in both
// cases, so their callers cannot tell the two apart.
CAudioMix *mixer(HX_HANDLE h)
{
    CAudioHandle *handle = mixHandle(h);
    return handle ? handle->mixer.get() : nullptr;
}

// The divider family's handle record. The callback pair lives here and not in the divider, so it
// can be set before HX_InitAudioDivide and replaced later; lock guards the pair, not the divider
// pointer.
struct CDivideHandle : public CSdkHandle
{
    static constexpr HandleFamily Family = HandleFamily::AudioDivide;

    CDivideHandle()
        : CSdkHandle(Family)
    {
    }

    std::mutex lock;
    HX_CALLBACK_AUDIO audio = nullptr;
    void *user = nullptr;
    // Keep this the last member: members are destroyed in reverse order, so the divider goes
    // first, while the lock and the callback pair its lambda uses still exist.
    std::unique_ptr<DividePCM> divider;
};

CDivideHandle *divideHandle(HX_HANDLE h)
{
    return HandleObject<CDivideHandle>(h);
}

DividePCM *divider(HX_HANDLE h)
{
    CDivideHandle *handle = divideHandle(h);
    return handle ? handle->divider.get() : nullptr;
}

} // namespace

// ---- Audio mixer ------------------------------------------------------------

HX_HANDLE HX_CreateAudioMix(void)
{
    // The same record type that HX_CreateAudioCapture makes, so one handle can be initialised for
    // both families.
    auto *created = new (std::nothrow) CAudioHandle;
    return created ? created->handle() : nullptr;
}

void HX_ReleaseAudioMix(HX_HANDLE h)
{
    // Releases the shared record as a whole, not just its mixer; do not call it while the handle
    // is still needed for capture.
    ReleaseHandle<CAudioHandle>(h);
}

int HX_SetCALLBACK_AUDIOMIX(HX_HANDLE h, HX_CALLBACK_AUDIO audio, void *user)
{
    CAudioHandle *handle = mixHandle(h);
    if (!handle)
        return -1;
    handle->setMixCallback(audio, user);
    return 0;
}

// A second init is refused with -1, whereas HX_InitAudioCapture and HX_InitAudioDivide answer 0
// when their object already exists.
int HX_InitAudioMix(HX_HANDLE h)
{
    CAudioHandle *handle = mixHandle(h);
    if (!handle || handle->mixer)
        return -1;
    handle->mixer = std::make_unique<CAudioMix>([handle](const short *pcm, int count, int64_t ptsMs) {
        // Fetched for each mixed block, so HX_SetCALLBACK_AUDIOMIX may come before or after the
        // init.
        const CAudioHandle::Callback callback = handle->mixCallback();
        if (callback.audio)
            callback.audio(handle->handle(), pcm, count, ptsMs, callback.user);
    });
    return 0;
}

int HX_StartAudioMix(HX_HANDLE h)
{
    CAudioMix *mix = mixer(h);
    return mix ? mix->StartAudioMix() : -1;
}

int HX_StopAudioMix(HX_HANDLE h)
{
    CAudioMix *mix = mixer(h);
    return mix ? mix->StopAudioMix() : -1;
}

int HX_AddAudioMixData(HX_HANDLE h, const short *pcm, int count, long long ptsMs, int slot)
{
    CAudioMix *mix = mixer(h);
    return mix ? mix->AddAudioMixData(pcm, count, ptsMs, slot) : -1;
}

// The overload with a slot sets the volume of that one input; the one below, without a slot, sets
// the master volume.
int HX_SetAudioMixVolume(HX_HANDLE h, int slot, int volume)
{
    CAudioMix *mix = mixer(h);
    return mix ? mix->SetSlotVolume(slot, volume) : -1;
}

int HX_SetAudioMixVolume(HX_HANDLE h, int volume)
{
    CAudioMix *mix = mixer(h);
    return mix ? mix->SetMasterVolume(volume) : -1;
}

int HX_GetAudioMixVolume(HX_HANDLE h, int &volume)
{
    CAudioMix *mix = mixer(h);
    if (!mix)
        return -1;
    volume = mix->MasterVolume();
    return 0;
}

// ---- PCM divider ------------------------------------------------------------

HX_HANDLE HX_CreateAudioDivide(void)
{
    auto *created = new (std::nothrow) CDivideHandle;
    return created ? created->handle() : nullptr;
}

void HX_ReleaseAudioDivide(HX_HANDLE h)
{
    ReleaseHandle<CDivideHandle>(h);
}

int HX_SetCALLBACK_AUDIODIVIDE(HX_HANDLE h, HX_CALLBACK_AUDIO audio, void *user)
{
    CDivideHandle *handle = divideHandle(h);
    if (!handle)
        return -1;
    // Both fields change under one lock, so a block being delivered never sees the new function
    // with the old user pointer.
    std::lock_guard<std::mutex> guard(handle->lock);
    handle->audio = audio;
    handle->user = user;
    return 0;
}

int HX_InitAudioDivide(HX_HANDLE h)
{
    CDivideHandle *handle = divideHandle(h);
    if (!handle)
        return -1;
    // A repeated init keeps the existing divider and answers 0.
    if (!handle->divider)
        handle->divider = std::make_unique<DividePCM>([handle](const short *pcm, int count, int64_t ptsMs) {
            HX_CALLBACK_AUDIO audio;
            void *user;
            {
                // The pair is copied under the lock and called after it is released. The mutex is
                // not recursive, so a callback that calls HX_SetCALLBACK_AUDIODIVIDE would
                // otherwise block on itself. In return, a delivery that has already made its copy
                // still uses the old pair.
                std::lock_guard<std::mutex> guard(handle->lock);
                audio = handle->audio;
                user = handle->user;
            }
            if (audio)
                audio(handle->handle(), pcm, count, ptsMs, user);
        });
    return 0;
}

// Here -1 means a refused handle or the divider's own failure; a valid handle without a divider
// gets 0 and nothing starts. HX_StopAudioDivide follows the same rule.
int HX_StartAudioDivide(HX_HANDLE h)
{
    if (!divideHandle(h))
        return -1;
    DividePCM *divide = divider(h);
    return divide ? divide->StartAudioDivide() : 0;
}

int HX_StopAudioDivide(HX_HANDLE h)
{
    if (!divideHandle(h))
        return -1;
    DividePCM *divide = divider(h);
    return divide ? divide->StopAudioDivide() : 0;
}

// Samples added before HX_InitAudioDivide are dropped with the answer 0.
int HX_AddDivideData(HX_HANDLE h, const short *pcm, int count, long long ptsMs)
{
    if (!divideHandle(h))
        return -1;
    DividePCM *divide = divider(h);
    return divide ? divide->AddDivideData(pcm, count, ptsMs) : 0;
}
