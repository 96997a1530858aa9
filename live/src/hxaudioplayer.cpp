#include "hxaudioplayer.h"
#include "hxaudioplayer_p.h"

#include "hxmediaregistry_p.h"

#include <QLoggingCategory>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcAudioPlayer, "Hx.AudioPlayer")

namespace {

constexpr int PollIntervalMs = 100;
// The SDK's audio file reports the end of its file with this code.
constexpr int EndOfFile = 9;

// Stops at the first call that fails: a handle whose threads may still run
// is not freed under them.
void releaseAudioFile(void *handle)
{
    qCDebug(lcAudioPlayer, "Stopping Play.");
    if (HX_StopAudioFile(handle) != 0)
        return;
    qCDebug(lcAudioPlayer, "Deleting AudioPlayer Handle.");
    HX_ReleaseAudioFile(handle);
}

} // namespace

HxAudioPlayerPrivate::HxAudioPlayerPrivate() = default;
HxAudioPlayerPrivate::~HxAudioPlayerPrivate() = default;

int HxAudioPlayerPrivate::audioCallback(void *handle, const short *pcm, int count, long long pts, void *user)
{
    Q_UNUSED(handle)
    if (!pcm || count <= 0)
        return 0;
    HxMediaRegistry::visit(user, [&](HxMediaObject *object) {
        static_cast<HxAudioPlayer *>(object)->presentAudioFrame(pts, reinterpret_cast<const char *>(pcm),
                                                                count * 2);
    });
    return 0;
}

HxAudioPlayer::HxAudioPlayer(QObject *parent)
    : HxMediaPlayer(*new HxAudioPlayerPrivate, parent)
{
    Q_D(HxAudioPlayer);
    d->pollTimer = startTimer(PollIntervalMs, Qt::CoarseTimer);
}

HxAudioPlayer::~HxAudioPlayer()
{
    Q_D(HxAudioPlayer);
    d->detachCallbacks();
    d->handle.reset();
}

HxMediaSource::MixerChannel HxAudioPlayer::mixerChannel() const
{
    return AudioPlayerChannel;
}

bool HxAudioPlayer::_q_start()
{
    Q_D(HxAudioPlayer);
    if (d->handle)
        return false;
    if (!d->source.isLocalFile())
        return false;

    qCDebug(lcAudioPlayer, "Creating AudioPlayer Handle.");
    HX_HANDLE raw = HX_CreateAudioFile();
    if (!raw)
        return false;
    const std::shared_ptr<void> handle(raw, &releaseAudioFile);

    qCDebug(lcAudioPlayer, "Initializing AudioPlayer Handle.");
    if (HX_SetCALLBACK_AUDIOFILE(raw, &HxAudioPlayerPrivate::audioCallback, d->user()) != 0)
        return false;
    const QByteArray path = d->source.toLocalFile().toUtf8();
    qCDebug(lcAudioPlayer) << "Initializing File Name:" << path;
    if (HX_InitAudioFile(raw, path.constData(), true) != 0)
        return false;
    qCDebug(lcAudioPlayer, "Starting Play.");
    if (HX_StartAudioFile(raw) != 0)
        return false;
    qCDebug(lcAudioPlayer, "Initializing AudioPlayer Volume.");
    if (HX_SetAudioFileVolume(raw, static_cast<int>(d->volume)) != 0)
        return false;

    float seconds = 0;
    qCDebug(lcAudioPlayer, "Get Duration.");
    if (HX_GetTotalTime(raw, seconds) != 0)
        return false;
    qCDebug(lcAudioPlayer) << "Duration:" << seconds;
    setDuration(seconds);
    qCDebug(lcAudioPlayer, "Get Position.");
    if (HX_GetCurTime(raw, seconds) != 0)
        return false;
    qCDebug(lcAudioPlayer) << "Position:" << seconds;
    setPosition(seconds);

    d->handle = handle;
    setStatus(Playing);
    qCDebug(lcAudioPlayer, "Create AudioPlayer: Done.");
    return true;
}

void HxAudioPlayer::_q_stop()
{
    Q_D(HxAudioPlayer);
    setStatus(Stopped);
    setPosition(0);
    setDuration(0);
    d->handle.reset();
}

void HxAudioPlayer::play()
{
    Q_D(HxAudioPlayer);
    if (!d->active) {
        setActive(true);
        return;
    }
    if (d->status == Stopped && HX_StartAudioFile(d->rawHandle()) == 0)
        setStatus(Playing);
}

void HxAudioPlayer::pause()
{
    Q_D(HxAudioPlayer);
    if (!d->active) {
        setActive(true);
        return;
    }
    if (d->status == Playing) {
        if (HX_PauseAudioFile(d->rawHandle()) == 0)
            setStatus(Paused);
    } else if (HX_ResumeAudioFile(d->rawHandle()) == 0) {
        setStatus(Playing);
    }
}

void HxAudioPlayer::stop()
{
    setActive(false);
}

void HxAudioPlayer::seek(double pos)
{
    Q_D(HxAudioPlayer);
    if (!d->handle)
        return;
    if (HX_SeekTime(d->rawHandle(), static_cast<float>(pos)) != 0)
        qCDebug(lcAudioPlayer) << "Seek Failed:" << pos;
    else
        qCDebug(lcAudioPlayer) << "Seek:" << pos;
}

void HxAudioPlayer::onVolumeChanged(double volume)
{
    Q_D(HxAudioPlayer);
    if (!d->handle)
        return;
    const int value = static_cast<int>(volume);
    if (HX_SetAudioFileVolume(d->rawHandle(), value) != 0)
        qCDebug(lcAudioPlayer) << "Set Volume Failed:" << value;
    else
        qCDebug(lcAudioPlayer) << "Set Volume:" << value;
}

void HxAudioPlayer::mediaEvent(int code)
{
    qCDebug(lcAudioPlayer) << "Notify: " << code;
    // The file stays open: play() starts it again.
    if (code == EndOfFile)
        setStatus(Stopped);
}

void HxAudioPlayer::timerEvent(QTimerEvent *event)
{
    Q_D(HxAudioPlayer);
    if (event->timerId() != d->pollTimer) {
        HxMediaPlayer::timerEvent(event);
        return;
    }
    if (d->freezeUpdate || d->status != Playing || !d->handle)
        return;
    float seconds = 0;
    if (HX_GetCurTime(d->rawHandle(), seconds) == 0)
        setPosition(seconds);
}
