#pragma once

#include "hxaudiocapturerwebrtc.h"
#include "hxaudiolevelmeter_p.h"
#include "hxmediasource_p.h"

#include <conmic.h>

#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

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
    // Starting the capture takes the audio library seconds: starts and
    // stops run here, one after another in the order asked, never on the
    // caller's thread.
    std::unique_ptr<QThreadPool> worker;
    // Told apart so that a start that failed after a later stop or start
    // changes nothing.
    int startRound = 0;
};
