/*
 * Holds the state common to live streams and brings their pictures from SDK threads to a video
 * surface. The SDK callback finds the stream by its token and copies the picture into the ring; a
 * posted event then makes the stream's own thread take the newest picture and present it. Property
 * setters emit only on a real change, and switching on or off goes through _q_start() and
 * _q_stop().
 */
#include "hxlivestream.h"
#include "hxlivestream_p.h"

#include "hxframeevent.h"
#include "hxmediaregistry_p.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcLiveStream, "Hx.LiveStream")

HxLiveStreamPrivate::HxLiveStreamPrivate() = default;
HxLiveStreamPrivate::~HxLiveStreamPrivate() = default;

int HxLiveStreamPrivate::captureVideoYuv(void *handle, const char *data, int width, int height, long long pts,
                                         void *user)
{
    Q_UNUSED(handle)
    Q_UNUSED(pts)
    if (!data || width <= 0 || height <= 0)
        return 0;
    // The token is looked up in the registry rather than cast to an object, because the stream may
    // have withdrawn it by the time the SDK calls.
    HxMediaRegistry::visit(user, [&](HxMediaObject *object) {
        static_cast<HxLiveStream *>(object)->d_func()->presentCaptured(data, width, height);
    });
    return 0;
}

void HxLiveStreamPrivate::presentCaptured(const char *data, int width, int height)
{
    Q_Q(HxLiveStream);
    // Without a surface the picture is not even copied. This runs on an SDK thread, which must not
    // touch the QPointer.
    if (!hasSurface.loadAcquire())
        return;
    // Any other answer needs no event: the picture was dropped, or a notice is already on its way.
    // The invalid frame makes showNewest() read the ring.
    if (ring.putI420(data, width, height) == HxFrameRing::Put::Notify)
        postFrameEvent(q, QVideoFrame());
}

void HxLiveStreamPrivate::showNewest(const QVideoFrame &posted)
{
    // Taken before the checks below, so a notice is answered even when nothing can be shown.
    // Otherwise the ring would keep its notice pending and put() would never ask for an event
    // again.
    const QVideoFrame frame = posted.isValid() ? posted : ring.take();
    if (!surface || status == HxLiveStream::Stopped || !frame.isValid())
        return;
    if (!HxFrameRing::present(surface.data(), frame))
        qCDebug(lcLiveStream, "VideoSurface Failed.");
}

void HxLiveStreamPrivate::stopSurface()
{
    if (surface && surface->isActive())
        surface->stop();
}

HxLiveStream::HxLiveStream(HxLiveStreamPrivate &d, QObject *parent)
    : HxMediaObject(d, parent)
{
}

HxLiveStream::~HxLiveStream() = default;

bool HxLiveStream::isActive() const
{
    Q_D(const HxLiveStream);
    return d->active;
}

void HxLiveStream::setActive(bool active)
{
    Q_D(HxLiveStream);
    // Counted even when the value stays the same: setActive(false) while a restart is pending
    // finds active already false, yet must still cancel that restart.
    ++d->restartGeneration;
    if (d->active == active)
        return;
    if (active) {
        // A failed start leaves active false and emits nothing.
        if (!_q_start())
            return;
    } else {
        _q_stop();
    }
    d->active = active;
    Q_EMIT activeChanged();
}

QUrl HxLiveStream::url() const
{
    Q_D(const HxLiveStream);
    return d->url;
}

void HxLiveStream::setUrl(const QUrl &url)
{
    Q_D(HxLiveStream);
    if (d->url == url)
        return;
    d->url = url;
    Q_EMIT urlChanged();
}

HxLiveStream::Status HxLiveStream::status() const
{
    Q_D(const HxLiveStream);
    return d->status;
}

void HxLiveStream::setStatus(Status status)
{
    Q_D(HxLiveStream);
    if (d->status == status)
        return;
    d->status = status;
    Q_EMIT statusChanged();
}

QAbstractVideoSurface *HxLiveStream::surface() const
{
    Q_D(const HxLiveStream);
    return d->surface.data();
}

void HxLiveStream::setSurface(QAbstractVideoSurface *surface)
{
    Q_D(HxLiveStream);
    if (d->surface == surface)
        return;
    // The old surface is stopped while the pointer still leads to it.
    d->stopSurface();
    if (d->surface)
        disconnect(d->surface, &QObject::destroyed, this, nullptr);
    d->surface = surface;
    // Published for the SDK threads, which start or cease copying pictures according to it.
    d->hasSurface.storeRelease(surface);
    if (surface) {
        // The QPointer clears itself when the surface dies, but the atomic pointer does not.
        connect(surface, &QObject::destroyed, this, [d] { d->hasSurface.storeRelease(nullptr); });
    }
}

QSize HxLiveStream::resolution() const
{
    Q_D(const HxLiveStream);
    return d->resolution;
}

void HxLiveStream::setResolution(const QSize &resolution)
{
    Q_D(HxLiveStream);
    if (d->resolution == resolution)
        return;
    // A second change within the restart delay finds the stream inactive and only stores its size.
    // With changes at 0 ms and 500 ms, the single restart at 1000 ms therefore uses the later one.
    const bool wasActive = d->active;
    if (wasActive) {
        _q_stop();
        d->active = false;
        Q_EMIT activeChanged();
    }
    d->resolution = resolution;
    Q_EMIT resolutionChanged();
    if (!wasActive)
        return;
    // The timer keeps this number. If it is 5 and setActive() raises the counter to 6 before the
    // timer fires, the restart is abandoned.
    const quint64 generation = ++d->restartGeneration;
    QTimer::singleShot(1000, this, [this, d, generation] {
        // Switching the stream on or off meanwhile was the caller's decision.
        if (generation != d->restartGeneration || d->active || !_q_start())
            return;
        d->active = true;
        Q_EMIT activeChanged();
    });
}

bool HxLiveStream::isRunning() const
{
    Q_D(const HxLiveStream);
    return d->running;
}

void HxLiveStream::setRunning(bool running)
{
    Q_D(HxLiveStream);
    if (d->running == running)
        return;
    d->running = running;
    Q_EMIT runningChanged(running);
}

int HxLiveStream::volume() const
{
    Q_D(const HxLiveStream);
    return d->volume;
}

void HxLiveStream::setVolume(int volume)
{
    Q_D(HxLiveStream);
    if (d->volume == volume)
        return;
    d->volume = volume;
    // The hook runs after the field is set and before the signal, so listeners are told once the
    // subclass has handled the new volume.
    onVolumeChanged();
    Q_EMIT volumeChanged();
}

int HxLiveStream::fps() const
{
    Q_D(const HxLiveStream);
    return d->fps;
}

void HxLiveStream::setFps(int fps)
{
    Q_D(HxLiveStream);
    if (d->fps == fps)
        return;
    d->fps = fps;
    Q_EMIT fpsChanged(fps);
}

void HxLiveStream::onVolumeChanged() { }

bool HxLiveStream::event(QEvent *event)
{
    Q_D(HxLiveStream);
    // The ring's notices carry no frame: the newest picture is taken when the
    // notice is handled.
    if (event->type() == HxFrameEvent::registeredType()) {
        const auto *frameEvent = static_cast<HxFrameEvent *>(event);
        // Events made by postStatusEvent() with another status carry no picture and are not shown.
        if (frameEvent->status() == -1)
            d->showNewest(frameEvent->frame());
    }
    // Frame events are passed on as well; the base class consumes only HxMediaEvent.
    return HxMediaObject::event(event);
}
