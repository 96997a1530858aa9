#include "hxvideoplayer.h"
#include "hxvideoplayer_p.h"

#include "hxframeevent.h"
#include "hxmediaregistry_p.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcVideoPlayer, "Hx.VideoPlayer")

namespace {

constexpr int PollIntervalMs = 100;
// The SDK's file player reports the end of playback with this code.
constexpr int EndOfFile = 12;

// Stops at the first call that fails: a handle whose threads may still run
// is not freed under them.
void releaseLocalPlayer(void *handle)
{
    qCDebug(lcVideoPlayer, "Stopping Play.");
    if (HX_StopLocalPlayer(handle) != 0)
        return;
    qCDebug(lcVideoPlayer, "Uninitializing VideoPlayer.");
    if (HX_UnInitLocalPlayer(handle) != 0)
        return;
    qCDebug(lcVideoPlayer, "Deleting VideoPlayer Handle.");
    HX_ReleaseLocalPlayer(handle);
}

} // namespace

HxVideoPlayerPrivate::HxVideoPlayerPrivate() = default;
HxVideoPlayerPrivate::~HxVideoPlayerPrivate() = default;

int HxVideoPlayerPrivate::videoCallback(void *handle, const char *data, int width, int height, long long pts,
                                        void *user)
{
    Q_UNUSED(handle)
    Q_UNUSED(pts)
    if (!data || width <= 0 || height <= 0)
        return 0;
    HxMediaRegistry::visit(user, [&](HxMediaObject *object) {
        static_cast<HxVideoPlayer *>(object)->d_func()->presentDecoded(data, width, height);
    });
    return 0;
}

int HxVideoPlayerPrivate::audioCallback(void *handle, const short *pcm, int count, long long pts, void *user)
{
    Q_UNUSED(handle)
    Q_UNUSED(pts)
    if (!pcm || count <= 0)
        return 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    HxMediaRegistry::visit(user, [&](HxMediaObject *object) {
        static_cast<HxVideoPlayer *>(object)->presentAudioFrame(now, reinterpret_cast<const char *>(pcm),
                                                                count * 2);
    });
    return 0;
}

void HxVideoPlayerPrivate::presentDecoded(const char *data, int width, int height)
{
    Q_Q(HxVideoPlayer);
    if (!hasSurface.loadAcquire())
        return;
    if (ring.putI420(data, width, height) == HxFrameRing::Put::Notify)
        postFrameEvent(q, QVideoFrame());
}

void HxVideoPlayerPrivate::showNewest(const QVideoFrame &posted)
{
    const QVideoFrame frame = posted.isValid() ? posted : ring.take();
    if (!surface || status == HxMediaPlayer::Stopped || !frame.isValid())
        return;
    if (!HxFrameRing::present(surface.data(), frame))
        qCDebug(lcVideoPlayer, "VideoSurface Failed.");
}

HxVideoPlayer::HxVideoPlayer(QObject *parent)
    : HxMediaPlayer(*new HxVideoPlayerPrivate, parent)
{
    Q_D(HxVideoPlayer);
    d->pollTimer = startTimer(PollIntervalMs, Qt::CoarseTimer);
}

HxVideoPlayer::~HxVideoPlayer()
{
    Q_D(HxVideoPlayer);
    d->detachCallbacks();
    d->handle.reset();
}

QAbstractVideoSurface *HxVideoPlayer::surface() const
{
    Q_D(const HxVideoPlayer);
    return d->surface.data();
}

void HxVideoPlayer::setSurface(QAbstractVideoSurface *surface)
{
    Q_D(HxVideoPlayer);
    if (d->surface == surface)
        return;
    if (d->surface) {
        if (d->surface->isActive())
            d->surface->stop();
        disconnect(d->surface, &QObject::destroyed, this, nullptr);
    }
    d->surface = surface;
    d->hasSurface.storeRelease(surface);
    if (surface)
        connect(surface, &QObject::destroyed, this, [d] { d->hasSurface.storeRelease(nullptr); });
}

QString HxVideoPlayer::memoryName() const
{
    Q_D(const HxVideoPlayer);
    return d->memoryName;
}

HxMediaSource::MixerChannel HxVideoPlayer::mixerChannel() const
{
    return VideoPlayerChannel;
}

bool HxVideoPlayer::_q_start()
{
    Q_D(HxVideoPlayer);
    if (d->handle) {
        qCDebug(lcVideoPlayer, "Already exists.");
        return false;
    }
    if (!d->source.isLocalFile()) {
        qCDebug(lcVideoPlayer, "invalid url: %s", d->source.toString().toLocal8Bit().constData());
        return false;
    }

    qCDebug(lcVideoPlayer, "Creating VideoPlayer Handle.");
    HX_HANDLE raw = HX_CreateLocalPlayer();
    if (!raw)
        return false;
    const std::shared_ptr<void> handle(raw, &releaseLocalPlayer);

    qCDebug(lcVideoPlayer, "Initializing VideoPlayer Handle.");
    if (HX_SetLocalPlayerCallBack(raw, &HxVideoPlayerPrivate::videoCallback,
                                  &HxVideoPlayerPrivate::audioCallback, d->user())
        != 0)
        return false;
    const QByteArray path = d->source.toLocalFile().toUtf8();
    qCDebug(lcVideoPlayer) << "Initializing File Name:" << path;
    if (HX_InitLocalPlayer(raw, path.constData()) != 0)
        return false;
    qCDebug(lcVideoPlayer, "Starting Play.");
    const QByteArray speaker = d->speakerName.toUtf8();
    if (HX_StartLocalPlayer(raw, false, speaker.constData()) != 0)
        return false;
    qCDebug(lcVideoPlayer, "Initializing VideoPlayer Volume.");
    if (HX_LocalPlayerSetAudioVolume(raw, static_cast<int>(d->volume)) != 0)
        return false;

    float seconds = 0;
    qCDebug(lcVideoPlayer, "Get Duration.");
    if (HX_GetPlayFileTotalTime(raw, seconds) != 0)
        return false;
    qCDebug(lcVideoPlayer) << "Duration:" << seconds;
    setDuration(seconds);
    qCDebug(lcVideoPlayer, "Get Position.");
    if (HX_GetPlayProgress(raw, seconds) != 0)
        return false;
    qCDebug(lcVideoPlayer) << "Position:" << seconds;
    setPosition(seconds);

    d->handle = handle;
    setStatus(Playing);
    qCDebug(lcVideoPlayer, "Create VideoPlayer: Done.");
    return true;
}

void HxVideoPlayer::_q_stop()
{
    Q_D(HxVideoPlayer);
    setStatus(Stopped);
    setPosition(0);
    setDuration(0);
    d->handle.reset();
    if (!d->memoryName.isEmpty()) {
        d->memoryName.clear();
        Q_EMIT memoryNameChanged(d->memoryName);
    }
}

void HxVideoPlayer::play()
{
    Q_D(HxVideoPlayer);
    qCInfo(lcVideoPlayer, "HxVideoPlayer::play()");
    if (!d->active) {
        qCInfo(lcVideoPlayer, "HxVideoPlayer::play() 2");
        setActive(true);
        return;
    }
    qCInfo(lcVideoPlayer, "HxVideoPlayer::play() 1");
    if (d->status != Stopped)
        return;
    const QByteArray speaker = d->speakerName.toUtf8();
    if (HX_StartLocalPlayer(d->rawHandle(), true, speaker.constData()) == 0)
        setStatus(Playing);
}

void HxVideoPlayer::pause()
{
    Q_D(HxVideoPlayer);
    if (!d->active) {
        setActive(true);
        return;
    }
    if (d->status == Playing) {
        if (HX_PauseLocalPlayer(d->rawHandle()) == 0)
            setStatus(Paused);
    } else if (HX_ResumeLocalPlayer(d->rawHandle()) == 0) {
        setStatus(Playing);
    }
}

void HxVideoPlayer::stop()
{
    setActive(false);
}

void HxVideoPlayer::seek(double pos)
{
    Q_D(HxVideoPlayer);
    if (!d->handle)
        return;
    if (HX_LocalPlayerSeekPlayTime(d->rawHandle(), static_cast<float>(pos)) != 0)
        qCDebug(lcVideoPlayer) << "Seek Failed:" << pos;
    else
        qCDebug(lcVideoPlayer) << "Seek:" << pos;
}

void HxVideoPlayer::onVolumeChanged(double volume)
{
    Q_D(HxVideoPlayer);
    if (!d->handle)
        return;
    const int value = static_cast<int>(volume);
    if (HX_LocalPlayerSetAudioVolume(d->rawHandle(), value) != 0)
        qCDebug(lcVideoPlayer) << "Set Volume Failed:" << value;
    else
        qCDebug(lcVideoPlayer) << "Set Volume:" << value;
}

void HxVideoPlayer::onSpeedChanged(int speed)
{
    Q_D(HxVideoPlayer);
    if (!d->handle)
        return;
    HX_SetLocalPlayerSpeed(d->rawHandle(), speed);
    qCDebug(lcVideoPlayer) << "Set Speed:" << speed;
}

void HxVideoPlayer::mediaEvent(int code)
{
    qCDebug(lcVideoPlayer) << "Notify: " << code;
    if (code == EndOfFile)
        setActive(false);
}

void HxVideoPlayer::timerEvent(QTimerEvent *event)
{
    Q_D(HxVideoPlayer);
    if (event->timerId() != d->pollTimer) {
        HxMediaPlayer::timerEvent(event);
        return;
    }
    if (d->freezeUpdate || d->status != Playing || !d->handle)
        return;
    float seconds = 0;
    if (HX_GetPlayProgress(d->rawHandle(), seconds) == 0)
        setPosition(seconds);
}

bool HxVideoPlayer::event(QEvent *event)
{
    Q_D(HxVideoPlayer);
    // The ring's notices carry no frame: the newest picture is taken when the
    // notice is handled.
    if (event->type() == HxFrameEvent::registeredType()) {
        const auto *frameEvent = static_cast<HxFrameEvent *>(event);
        if (frameEvent->status() == -1)
            d->showNewest(frameEvent->frame());
    }
    return HxMediaSource::event(event);
}
