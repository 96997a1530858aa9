// The AudioCapture family: a thin shim over CAudioCapturer. Its handle is the
// AudioMix record, so the same handle may also carry a mixer.
#include "mediasdk.h"

#include "caudiocapturer.h"
#include "caudiohandle.h"
#include "infocallback.h"

#include <new>

namespace {

// The code of "the audio capturer could not open or read its device".
constexpr int AudioCaptureFailed = 14;

CAudioHandle *captureHandle(HX_HANDLE h)
{
    return HandleObject<CAudioHandle>(h);
}

// Null has two causes here: a refused handle, or a handle that has no capturer yet. Exports that
// answer -1 for the first and 0 for the second therefore test captureHandle(h) themselves before
// they call this.
CAudioCapturer *capturer(HX_HANDLE h)
{
    CAudioHandle *handle = captureHandle(h);
    return handle ? handle->capturer.get() : nullptr;
}

} // namespace

HX_HANDLE HX_CreateAudioCapture(void)
{
    auto *created = new (std::nothrow) CAudioHandle;
    return created ? created->handle() : nullptr;
}

void HX_ReleaseAudioCapture(HX_HANDLE h)
{
    ReleaseHandle<CAudioHandle>(h);
}

int HX_SetCALLBACK_AUDIOCAPTURE(HX_HANDLE h, HX_CALLBACK_AUDIO audio, void *user)
{
    CAudioHandle *handle = captureHandle(h);
    if (!handle)
        return -1;
    handle->setCaptureCallback(audio, user);
    return 0;
}

// A handle takes one capturer. Once that is stored, a further call answers 0 and leaves the first
// device and format in place, ignoring the new arguments.
int HX_InitAudioCapture(HX_HANDLE h, const char *device, int sampleRate, int sampleFormat, int channelLayout)
{
    CAudioHandle *handle = captureHandle(h);
    if (!handle)
        return -1;
    if (handle->capturer)
        return 0;
    auto made = std::make_unique<CAudioCapturer>();
    const int result = made->Init(
        [handle](const short *pcm, int count, int64_t ptsMs) {
            // Looked up for each block, so a callback set or replaced after the init takes effect
            // from the next block.
            const CAudioHandle::Callback callback = handle->captureCallback();
            if (callback.audio)
                callback.audio(handle->handle(), pcm, count, ptsMs, callback.user);
        },
        [handle] {
            PostInfoEvent(handle->handle(), OBJ_TYPE_AUDIOCAPTURE, INFO_TYPE_ERROR, AudioCaptureFailed,
                          handle->captureCallback().user);
        },
        device, sampleRate, sampleFormat, channelLayout);
    if (result != 0)
        return -1;
    // Stored only after Init has succeeded. A failed attempt destroys the new capturer and leaves
    // the handle empty, so the caller can try again with other arguments.
    handle->capturer = std::move(made);
    return 0;
}

int HX_StartAudioCapture(HX_HANDLE h)
{
    CAudioCapturer *capture = capturer(h);
    return capture ? capture->StartCapture() : -1;
}

// Stopping a valid handle that was never initialised counts as done and gives 0, whereas
// HX_StartAudioCapture gives -1 for it.
int HX_StopAudioCapture(HX_HANDLE h)
{
    if (!captureHandle(h))
        return -1;
    CAudioCapturer *capture = capturer(h);
    return capture ? capture->StopCapture() : 0;
}

void HX_SetAudioPitchEnable(HX_HANDLE h, bool enable)
{
    if (CAudioCapturer *capture = capturer(h))
        capture->SetPitchEnabled(enable);
}

// The values go straight to the capturer and are not kept in the handle, so call this after
// HX_InitAudioCapture. Before that it answers 0 and nothing is stored.
int HX_SetAudioPitch(HX_HANDLE h, float tempo, float octaves, float semitones)
{
    if (!captureHandle(h))
        return -1;
    CAudioCapturer *capture = capturer(h);
    return capture ? capture->SetPitch(tempo, octaves, semitones) : 0;
}

int HX_SetAudioVolume(HX_HANDLE h, int volume)
{
    if (!captureHandle(h))
        return -1;
    CAudioCapturer *capture = capturer(h);
    return capture ? capture->SetVolume(volume) : 0;
}

// Without a capturer the answer is still 0 but volume is left as it was, so the caller should give
// it a value first.
int HX_GetAudioVolume(HX_HANDLE h, int &volume)
{
    if (!captureHandle(h))
        return -1;
    if (CAudioCapturer *capture = capturer(h))
        volume = capture->Volume();
    return 0;
}
