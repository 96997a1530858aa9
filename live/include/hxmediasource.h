#pragma once

#include "hxmediaobject.h"

class HxMediaSourcePrivate;

// The base of every producer of audio blocks or pictures. Sinks are any
// QObjects that implement HxAudioSink and/or HxVideoSink; the source does not
// own them, and a destroyed sink leaves the source by itself.
//
// A frame presented on the source's own thread reaches every sink at once,
// with the producer's buffer. A frame presented on any other thread is copied
// once and handed over through the source's event loop; the sinks then share
// that copy, and the producer may reuse its buffer as soon as the call
// returns.
class MIVONLIVE_EXPORT HxMediaSource : public HxMediaObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    // Which input of the audio mixer this source feeds (mix slot = value + 1).
    enum MixerChannel {
        CaptureChannel = 0,
        AudioPlayerChannel = 1,
        VideoPlayerChannel = 2,
        WebRtcChannel = 3,
    };
    Q_ENUM(MixerChannel)

    ~HxMediaSource() override;

    bool isActive() const;
    // true runs _q_start(), which may refuse (then nothing changes); false
    // runs _q_stop().
    void setActive(bool active);

    virtual MixerChannel mixerChannel() const;

    bool event(QEvent *event) override;

public Q_SLOTS:
    void addSink(QObject *sink);
    void removeSink(QObject *sink);

Q_SIGNALS:
    void activeChanged();

protected:
    HxMediaSource(HxMediaSourcePrivate &d, QObject *parent);

    virtual bool _q_start() = 0;
    virtual void _q_stop() = 0;

    void presentAudioFrame(qint64 pts, const char *data, int size);
    void presentVideoFrame(qint64 pts, const char *data, int size);

private:
    Q_DECLARE_PRIVATE(HxMediaSource)
    Q_DISABLE_COPY(HxMediaSource)
};
