/*
 * Holds the state behind a media source: whether it is active and, for audio and for video, the
 * sinks in delivery order with an index from each sink's QObject to its interface pointer.
 */
#pragma once

#include "hxmediaobject_p.h"
#include "hxmediasource.h"

#include <QHash>
#include <QList>

class HxAudioSink;
class HxVideoSink;

class MIVONLIVE_EXPORT HxMediaSourcePrivate : public HxMediaObjectPrivate
{
    Q_DECLARE_PUBLIC(HxMediaSource)

public:
    HxMediaSourcePrivate();
    ~HxMediaSourcePrivate() override;

    void deliverAudio(qint64 pts, const char *data, int size);
    void deliverVideo(qint64 pts, const char *data, int size);

    bool active = false;
    QList<HxAudioSink *> audioSinks;
    /* Changes together with audioSinks, which keeps an object from being listed twice. */
    QHash<QObject *, HxAudioSink *> audioSinkIndex;
    QList<HxVideoSink *> videoSinks;
    QHash<QObject *, HxVideoSink *> videoSinkIndex;
};
