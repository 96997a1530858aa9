#pragma once

#include "hxcallidentity_p.h"
#include "hxlivestream_p.h"
#include "hxpushstreamwebrtc.h"

#include <conmic.h>

#include <QAtomicInt>

// Exported, with its destructor out of line, so that the vtable and type
// information live in the library for the tests that reach it.
class MIVONLIVE_EXPORT HxPushStreamWebRtcPrivate : public HxLiveStreamPrivate, public ChannelObserver
{
    Q_DECLARE_PUBLIC(HxPushStreamWebRtc)

public:
    HxPushStreamWebRtcPrivate();
    ~HxPushStreamWebRtcPrivate() override;

    // All but createPublish do nothing while there is no role.
    void createPublish();
    void startPublish();
    void stopPublish();
    void destroyPublish();
    void setRemoteSdp(char *json);
    void inputVideoData(const uchar *data, int width, int height, int fps);
    // Ends the call: not answered any more, the role stopped and destroyed.
    void endCall();

    // On a thread of the library, until the role is destroyed.
    void OnChannelEvent(int handle, int event, const char *text) override;
    void OnChannelVideoFrame(int, const unsigned char *, int, const unsigned char *, int,
                             const unsigned char *, int, int, int) override
    {
    }
    void OnChannelAudioFrame(int, const void *, int, int, unsigned, unsigned, bool) override { }

    // Read on the library's threads too.
    QAtomicInt handle = 0;
    QAtomicInt answered = 0;
    // The call the role belongs to; the stream's thread only.
    HxCallIdentity call;
};
