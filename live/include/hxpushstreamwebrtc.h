#pragma once

#include "hxlivestream.h"
#include "hxvideosink.h"

#include <QVariantMap>

class HxPushStreamWebRtcPrivate;

// The publishing side of a call to the stage, over the real-time
// publish/subscribe library.
//
// The call is driven by request maps alone (setCallRequest): "join" opens a
// publishing role and starts it, "answer" hands the remote SDP to it, "unpub"
// and "over" end it. What the library reports comes back as response maps
// {"type", "content"} (callResponseChanged, emitted on a thread of the
// library): "offer" with the local SDP, "candidateFromPush" with each local
// candidate, "overFromPush" when the connection failed.
//
// A call keeps the room ("rid") and target ("tid") of the "join" that opened
// it: later requests that name another room or target are ignored, and a
// second "join" of the same call ends the first role before it opens a new
// one. As a video sink the stream passes I420 pictures of `resolution` to the
// call once it is answered and `fps` is set.
class MIVONLIVE_EXPORT HxPushStreamWebRtc : public HxLiveStream, public HxVideoSink
{
    Q_OBJECT
    Q_INTERFACES(HxVideoSink)

public:
    explicit HxPushStreamWebRtc(QObject *parent = nullptr);
    ~HxPushStreamWebRtc() override;

    void presentVideoEvent(HxMediaSource *source, qint64 pts, const char *data, int size) override;

public Q_SLOTS:
    void setCallRequest(QVariantMap request);

Q_SIGNALS:
    void audioDataLost();
    void videoDataLost();
    void connectionBroken();
    void callResponseChanged(QVariantMap response);

protected:
    bool _q_start() override;
    void _q_stop() override;
    using HxLiveStream::mediaEvent;
    void mediaEvent(int code) override;

private:
    Q_DECLARE_PRIVATE(HxPushStreamWebRtc)
    Q_DISABLE_COPY(HxPushStreamWebRtc)
};
