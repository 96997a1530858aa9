#pragma once

#include "hxcallidentity_p.h"
#include "hxmediasource_p.h"
#include "hxpullstreamwebrtc.h"

#include <conmic.h>

#include <QAtomicInt>

// Exported, with its destructor out of line, so that the vtable and type
// information live in the library for the tests that reach it.
class MIVONLIVE_EXPORT HxPullStreamWebRtcPrivate : public HxMediaSourcePrivate, public ChannelObserver
{
    Q_DECLARE_PUBLIC(HxPullStreamWebRtc)

public:
    HxPullStreamWebRtcPrivate();
    ~HxPullStreamWebRtcPrivate() override;

    // All but createSubscribe do nothing while there is no role.
    void createSubscribe();
    void startSubscribe();
    void stopSubscribe();
    void destroySubscribe();
    void setRemoteSdp(char *json);
    void endCall();

    // On threads of the library, until the role is destroyed.
    void OnChannelEvent(int handle, int event, const char *text) override;
    void OnChannelVideoFrame(int, const unsigned char *, int, const unsigned char *, int,
                             const unsigned char *, int, int, int) override
    {
    }
    void OnChannelAudioFrame(int handle, const void *data, int bitsPerSample, int sampleRate,
                             unsigned channels, unsigned frames, bool muted) override;

    QAtomicInt handle = 0;
    // The call the role belongs to; the stream's thread only.
    HxCallIdentity call;
};
