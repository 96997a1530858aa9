#pragma once

#include "hxaudiocapturersdk.h"
#include "hxaudiolevelmeter_p.h"
#include "hxmediasource_p.h"

#include <QTimer>

#include <memory>

class HxAudioCapturerSdkPrivate : public HxMediaSourcePrivate
{
    Q_DECLARE_PUBLIC(HxAudioCapturerSdk)

public:
    // Registered with HX_SetCALLBACK_AUDIOCAPTURE; `user` is the capturer's
    // registry token. Runs on the SDK's capture thread.
    static int captured(HX_HANDLE handle, const short *pcm, int count, long long pts, void *user);
    // Stops, then releases; a handle whose stop fails stays unreleased.
    static void releaseHandle(HX_HANDLE handle);

    QString deviceName;
    std::shared_ptr<void> handle;
    QTimer *levelTimer = nullptr;
    HxAudioLevelMeter meter;
    int sampleVolume = 0;
};
