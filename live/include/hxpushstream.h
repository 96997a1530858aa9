#pragma once

#include "hxaudiosink.h"
#include "hxlivestream.h"
#include "hxvideosink.h"

class HxPushStreamPrivate;

// Sends audio and pictures live to an RTMP server.
//
// The stream is a sink: sources (the audio mixer) are connected to it with
// addSink, and the live core hands it each I420 picture of the `resolution`.
// It owns one media SDK push session, set up and torn down on the global
// thread pool. While active it keeps the push alive: a set-up that fails is
// tried again every 5 s, and a connection that breaks is rebuilt 5 s later.
// Once a second it reads what was sent: `upFlow` (bytes per second), `fps`
// (pictures per second) and `running` (more than 10 pictures in a second).
//
// Bit rate and frame rate follow the resolution: 1280x720 1024000 bit/s at
// 30 fps, 1278x718 500000 at 20, 960x540 300000 at 15, 640x360 200000 at 15;
// any other size keeps the SDK's bit rate and gets 15 fps.
class MIVONLIVE_EXPORT HxPushStream : public HxLiveStream, public HxAudioSink, public HxVideoSink
{
    Q_OBJECT
    Q_INTERFACES(HxAudioSink HxVideoSink)
    Q_PROPERTY(int upFlow READ upFlow WRITE setUpFlow NOTIFY upFlowChanged)

public:
    explicit HxPushStream(QObject *parent = nullptr);
    ~HxPushStream() override;

    int upFlow() const;
    void setUpFlow(int upFlow);

    void presentAudioEvent(HxMediaSource *source, qint64 pts, const char *data, int size) override;
    void presentVideoEvent(HxMediaSource *source, qint64 pts, const char *data, int size) override;

    bool event(QEvent *event) override;

public Q_SLOTS:
    // Sets the push up again now, if the stream is active.
    void retry();

Q_SIGNALS:
    void audioDataLost();
    void videoDataLost();
    void connectionBroken();
    void upFlowChanged(int value);

protected:
    void retryPushStream();

    bool _q_start() override;
    void _q_stop() override;
    using HxLiveStream::mediaEvent;
    void mediaEvent(int code) override;

private:
    Q_DECLARE_PRIVATE(HxPushStream)
    Q_DISABLE_COPY(HxPushStream)
};
