#pragma once

#include "hxaudiocapturerwebrtc.h"
#include "hxaudiolevelmeter_p.h"
#include "hxmediasource_p.h"

#include <conmic.h>

#include <QTimer>

#include <atomic>

// Exported for the library's tests, which drive the level ticks directly.
class MIVONLIVE_EXPORT HxAudioCapturerWebRtcPrivate : public HxMediaSourcePrivate, public AudioCaptureObserver
{
    Q_DECLARE_PUBLIC(HxAudioCapturerWebRtc)

public:
    // On a thread of the publish/subscribe library, until capture stops.
    void AudioCaptureDataIsAvailable(const char *deviceName, const void *data, int bitsPerSample,
                                     int sampleRate, unsigned channels, unsigned frames) override;
    void levelTick();

    QString deviceName;
    bool started = false;
    QTimer *levelTimer = nullptr;
    HxAudioLevelMeter meter;
    int sampleVolume = 0;
    std::atomic<bool> firstBlockLogged {false};
};
