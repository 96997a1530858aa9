#pragma once

#include "hxmediasource.h"

#include <QVariantMap>

class HxPullStreamWebRtcPrivate;

// The subscribing side of a call to the stage, over the real-time
// publish/subscribe library; the sound it receives goes to its sinks (the
// audio mixer's slot 4).
//
// Driven by request maps alone (setCallRequest): "pub" opens a subscribing
// role and answers {"type": "sub"}, "offer" hands the remote SDP to it,
// "unpub" and "over" end it. The library's reports come back as response maps
// (emitted on a thread of the library): "answer" with the local SDP,
// "candidateFromPull" with each local candidate, "overFromPull" when the
// connection failed.
//
// A call keeps the room ("rid"), target ("tid") and publisher ("fid") of the
// "pub" that opened it: requests of another room or target, and an "unpub"
// or "pub" of another publisher, are ignored; a second "pub" of the same call
// ends the first role before it opens a new one.
class MIVONLIVE_EXPORT HxPullStreamWebRtc : public HxMediaSource
{
    Q_OBJECT

public:
    explicit HxPullStreamWebRtc(QObject *parent = nullptr);
    ~HxPullStreamWebRtc() override;

    MixerChannel mixerChannel() const override;

public Q_SLOTS:
    void setCallRequest(QVariantMap request);

Q_SIGNALS:
    void callResponseChanged(QVariantMap response);

protected:
    bool _q_start() override;
    void _q_stop() override;

private:
    Q_DECLARE_PRIVATE(HxPullStreamWebRtc)
    Q_DISABLE_COPY(HxPullStreamWebRtc)
};
