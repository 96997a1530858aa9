#ifndef CAUDIOHANDLE_H
#define CAUDIOHANDLE_H

#include "csdkhandle.h"
#include "mediasdk.h"

#include <memory>
#include <mutex>

class CAudioCapturer;
class CAudioMix;

// The record behind an AudioMix handle. HX_CreateAudioCapture makes the same
// record, so a capture handle may also be used as an AudioMix handle; the two
// families keep their objects and callbacks in fields of their own.
struct CAudioHandle : public CSdkHandle
{
    static constexpr HandleFamily Family = HandleFamily::Audio;

    CAudioHandle();
    CAudioHandle(const CAudioHandle &) = delete;
    CAudioHandle &operator=(const CAudioHandle &) = delete;
    ~CAudioHandle() override;

    struct Callback
    {
        HX_CALLBACK_AUDIO audio = nullptr;
        void *user = nullptr;
    };

    Callback mixCallback() const;
    void setMixCallback(HX_CALLBACK_AUDIO audio, void *user);
    Callback captureCallback() const;
    void setCaptureCallback(HX_CALLBACK_AUDIO audio, void *user);

    mutable std::mutex lock;
    Callback mix;
    Callback capture;
    std::unique_ptr<CAudioMix> mixer;
    std::unique_ptr<CAudioCapturer> capturer;
};

#endif // CAUDIOHANDLE_H
