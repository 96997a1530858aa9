#pragma once

#include "hxdesktopcapture.h"
#include "hxlivekernel.h"
#include "hxpushframereader.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QRect>

Q_DECLARE_LOGGING_CATEGORY(lcLiveKernel)

class HxAudioCapturerWebRtc;
class HxAudioMixer;
class HxAudioPlayer;
class HxPullStream;
class HxPullStreamWebRtc;
class HxPushStream;
class HxPushStreamWebRtc;
class HxVideoPlayer;
class QTimer;

class HxLiveKernelPrivate
{
public:
    explicit HxLiveKernelPrivate(HxLiveKernel *q)
        : q_ptr(q)
    {
    }
    virtual ~HxLiveKernelPrivate() = default;

    // The PulseAudio source to open for a microphone the device library
    // names by its description; the name itself when no source has it.
    static QString microphoneSource(const QString &deviceName);
    // Present interval for a resolution, or `current` for one not listed.
    static int presentInterval(const QSize &size, int current);

    void buildGraph();
    void bindLiveConfig();
    void bindPushStreams();
    void bindPlayers();
    void bindTicks();
    void captureDesktop();

    HxLiveKernel *const q_ptr;
    HxAudioCapturerWebRtc *microphone = nullptr;
    HxPushStreamWebRtc *pushWebRtc = nullptr;
    HxPullStreamWebRtc *pullWebRtc = nullptr;
    HxAudioMixer *mixer = nullptr;
    HxPushStream *push = nullptr;
    HxPullStream *pull = nullptr;
    HxAudioPlayer *audioPlayer = nullptr;
    HxAudioPlayer *fieldEffectPlayer = nullptr;
    HxVideoPlayer *videoPlayer = nullptr;
    QTimer *captureTimer = nullptr;
    QTimer *presentTimer = nullptr;
    QByteArray syncFrame;
    QSize captureResolution;
    HxPushFrameReader block;
    int sharedWindow = -1;
    HxDesktopCapture desktop;

    Q_DECLARE_PUBLIC(HxLiveKernel)
};
