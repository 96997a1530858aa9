/*
 * Fans audio and video frames out to the sinks attached to a source, and switches the source on
 * and off through its start and stop hooks. A frame presented on the object's own thread goes
 * straight to the sinks. From another thread it is copied into an event, which event() unpacks and
 * delivers later on the object's thread. The sink lists have no lock, so sinks must be added and
 * removed on that thread too.
 */
#include "hxmediasource.h"
#include "hxmediasource_p.h"

#include "hxaudioframeevent.h"
#include "hxaudiosink.h"
#include "hxvideoframeevent.h"
#include "hxvideosink.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcMediaSource, "Hx.MediaSource")

HxMediaSourcePrivate::HxMediaSourcePrivate() = default;
HxMediaSourcePrivate::~HxMediaSourcePrivate() = default;

// The list is taken as it is when delivery starts, so sinks that a sink adds
// meanwhile get the next frame; a sink that was removed or destroyed meanwhile
// is skipped rather than called.
void HxMediaSourcePrivate::deliverAudio(qint64 pts, const char *data, int size)
{
    Q_Q(HxMediaSource);
    // The copy is cheap: QList shares its data until one of the two lists changes.
    const QList<HxAudioSink *> sinks = audioSinks;
    for (HxAudioSink *sink : sinks) {
        // With a single sink in the copy, no other sink has run since the copy was made, so the
        // list cannot have changed and the search is skipped.
        if (sinks.size() == 1 || audioSinks.contains(sink))
            sink->presentAudioEvent(q, pts, data, size);
    }
}

void HxMediaSourcePrivate::deliverVideo(qint64 pts, const char *data, int size)
{
    Q_Q(HxMediaSource);
    const QList<HxVideoSink *> sinks = videoSinks;
    for (HxVideoSink *sink : sinks) {
        if (sinks.size() == 1 || videoSinks.contains(sink))
            sink->presentVideoEvent(q, pts, data, size);
    }
}

HxMediaSource::HxMediaSource(HxMediaSourcePrivate &d, QObject *parent)
    : HxMediaObject(d, parent)
{
}

HxMediaSource::~HxMediaSource() = default;

bool HxMediaSource::isActive() const
{
    Q_D(const HxMediaSource);
    return d->active;
}

void HxMediaSource::setActive(bool active)
{
    Q_D(HxMediaSource);
    if (d->active == active)
        return;
    if (active) {
        // A source that fails to start stays inactive and emits nothing, so a later
        // setActive(true) tries again.
        if (!_q_start())
            return;
    } else {
        _q_stop();
    }
    // Changed only after the hook has returned: code that runs inside _q_start() or _q_stop()
    // still sees the old value.
    d->active = active;
    Q_EMIT activeChanged();
}

// The default channel for sources that do not choose one of their own, as HxPullStreamWebRtc does.
HxMediaSource::MixerChannel HxMediaSource::mixerChannel() const
{
    return CaptureChannel;
}

void HxMediaSource::addSink(QObject *sink)
{
    Q_D(HxMediaSource);
    if (!sink)
        return;
    if (!d->audioSinkIndex.contains(sink)) {
        // qt_metacast() asks for the interface by its identifier and gives null when the object
        // does not have it. An object with both interfaces goes into both lists. The interface
        // pointer may differ from the QObject address, hence the index from one to the other.
        if (auto *audio = static_cast<HxAudioSink *>(sink->qt_metacast(HxAudioSink_iid))) {
            d->audioSinks.append(audio);
            connect(sink, &QObject::destroyed, this, &HxMediaSource::removeSink, Qt::UniqueConnection);
            d->audioSinkIndex.insert(sink, audio);
            qCDebug(lcMediaSource, "[Source] %s %p -> [Audio Sink] %s %p", metaObject()->className(),
                    static_cast<void *>(this), sink->metaObject()->className(), static_cast<void *>(sink));
        }
    }
    if (!d->videoSinkIndex.contains(sink)) {
        if (auto *video = static_cast<HxVideoSink *>(sink->qt_metacast(HxVideoSink_iid))) {
            d->videoSinks.append(video);
            // The object may be connected already as an audio sink. The unique connection keeps it
            // at one, so its destruction calls removeSink() once.
            connect(sink, &QObject::destroyed, this, &HxMediaSource::removeSink, Qt::UniqueConnection);
            d->videoSinkIndex.insert(sink, video);
            qCDebug(lcMediaSource, "[Source] %s %p -> [Video Sink] %s %p", metaObject()->className(),
                    static_cast<void *>(this), sink->metaObject()->className(), static_cast<void *>(sink));
        }
    }
}

// Also reached from the sink's destroyed(): only the pointer is used then.
void HxMediaSource::removeSink(QObject *sink)
{
    // The interface pointers come from the indexes filled by addSink(), because an object under
    // destruction can no longer answer qt_metacast() for them. take() gives null for an object
    // that is not listed, so removing it twice does no harm.
    Q_D(HxMediaSource);
    if (!sink)
        return;
    // A sink that is being destroyed is only a QObject by now, and is logged
    // as one.
    if (HxAudioSink *audio = d->audioSinkIndex.take(sink)) {
        d->audioSinks.removeOne(audio);
        disconnect(sink, &QObject::destroyed, this, &HxMediaSource::removeSink);
        qCDebug(lcMediaSource, "[Source] %s %p <- [Audio Sink] %s %p", metaObject()->className(),
                static_cast<void *>(this), sink->metaObject()->className(), static_cast<void *>(sink));
    }
    if (HxVideoSink *video = d->videoSinkIndex.take(sink)) {
        d->videoSinks.removeOne(video);
        disconnect(sink, &QObject::destroyed, this, &HxMediaSource::removeSink);
        qCDebug(lcMediaSource, "[Source] %s %p <- [Video Sink] %s %p", metaObject()->className(),
                static_cast<void *>(this), sink->metaObject()->className(), static_cast<void *>(sink));
    }
}

void HxMediaSource::presentAudioFrame(qint64 pts, const char *data, int size)
{
    Q_D(HxMediaSource);
    // On the object's own thread the sinks read the caller's buffer directly, without a copy.
    if (QThread::currentThread() == thread()) {
        d->deliverAudio(pts, data, size);
        return;
    }
    // With nothing to copy, or no application to deliver the event, the frame is dropped.
    if (!QCoreApplication::instance() || !data || size <= 0)
        return;
    // The event owns a copy of the bytes, since the caller may reuse its buffer as soon as this
    // returns.
    QCoreApplication::postEvent(this, new HxAudioFrameEvent(pts, QByteArray(data, size)));
}

void HxMediaSource::presentVideoFrame(qint64 pts, const char *data, int size)
{
    Q_D(HxMediaSource);
    if (QThread::currentThread() == thread()) {
        d->deliverVideo(pts, data, size);
        return;
    }
    if (!QCoreApplication::instance() || !data || size <= 0)
        return;
    QCoreApplication::postEvent(this, new HxVideoFrameEvent(pts, QByteArray(data, size)));
}

// The receiving end of frames presented on other threads. Qt deletes the event after this returns,
// so the data pointer given to the sinks is good only during the call.
bool HxMediaSource::event(QEvent *event)
{
    Q_D(HxMediaSource);
    if (event->type() == HxAudioFrameEvent::registeredType()) {
        const auto *frame = static_cast<HxAudioFrameEvent *>(event);
        d->deliverAudio(frame->pts(), frame->data().constData(), frame->data().size());
        return true;
    }
    if (event->type() == HxVideoFrameEvent::registeredType()) {
        const auto *frame = static_cast<HxVideoFrameEvent *>(event);
        d->deliverVideo(frame->pts(), frame->data().constData(), frame->data().size());
        return true;
    }
    return HxMediaObject::event(event);
}
