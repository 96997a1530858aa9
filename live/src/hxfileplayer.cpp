/*
 * Drives a file player through a table of SDK functions, from opening the handle to releasing it.
 * open() runs the SDK steps in order and keeps the handle only if each one succeeds; the other
 * methods then act on that handle and change the status only after the SDK has agreed. The table
 * is held by reference, so it must outlive the player.
 */
#include "hxfileplayer_p.h"

#include <QDebug>

HxFilePlayerPrivate::HxFilePlayerPrivate(const HxFilePlayerCalls &calls)
    : calls(calls)
{
}

HxFilePlayerPrivate::~HxFilePlayerPrivate() = default;

bool HxFilePlayerPrivate::open()
{
    HxMediaPlayer *q = player();
    const char *name = calls.name;
    qCDebug(calls.log, "Creating %s Handle.", name);
    HX_HANDLE raw = calls.create();
    if (!raw)
        return false;
    // From here on a failing step releases the handle at once.
    const std::shared_ptr<void> opened(raw, calls.release);

    qCDebug(calls.log, "Initializing %s Handle.", name);
    // The callbacks get the registry token, not this object's address, and are in place before
    // init and start run.
    if (calls.setCallbacks(raw, user()) != 0)
        return false;
    const QByteArray path = source.toLocalFile().toUtf8();
    qCDebug(calls.log) << "Initializing File Name:" << path;
    if (calls.init(raw, path.constData()) != 0)
        return false;
    qCDebug(calls.log, "Starting Play.");
    const QByteArray speaker = speakerName.toUtf8();
    if (calls.start(raw, false, speaker.constData()) != 0)
        return false;
    qCDebug(calls.log, "Initializing %s Volume.", name);
    if (calls.setVolume(raw, static_cast<int>(volume)) != 0)
        return false;

    float seconds = 0;
    qCDebug(calls.log, "Get Duration.");
    if (calls.duration(raw, seconds) != 0)
        return false;
    qCDebug(calls.log) << "Duration:" << seconds;
    q->setDuration(seconds);
    qCDebug(calls.log, "Get Position.");
    if (calls.position(raw, seconds) != 0)
        return false;
    qCDebug(calls.log) << "Position:" << seconds;
    q->setPosition(seconds);

    // Stored only now, so an early return above drops the last reference and releases the handle.
    // It precedes the status change because code reacting to Playing may already need the handle.
    handle = opened;
    setStatus(HxMediaPlayer::Playing);
    qCDebug(calls.log, "Create %s: Done.", name);
    return true;
}

void HxFilePlayerPrivate::close()
{
    HxMediaPlayer *q = player();
    setStatus(HxMediaPlayer::Stopped);
    q->setPosition(0);
    q->setDuration(0);
    // Comes last: the signals emitted above still find the handle in place.
    handle.reset();
}

void HxFilePlayerPrivate::playAgain()
{
    if (status != HxMediaPlayer::Stopped)
        return;
    const QByteArray speaker = speakerName.toUtf8();
    if (calls.start(rawHandle(), true, speaker.constData()) == 0)
        setStatus(HxMediaPlayer::Playing);
}

void HxFilePlayerPrivate::togglePause()
{
    if (status == HxMediaPlayer::Playing) {
        if (calls.pause(rawHandle()) == 0)
            setStatus(HxMediaPlayer::Paused);
    } else if (calls.resume(rawHandle()) == 0) {
        setStatus(HxMediaPlayer::Playing);
    }
}

void HxFilePlayerPrivate::seek(double seconds)
{
    if (!handle)
        return;
    // The position property is not touched here; the next poll while playing picks up the new
    // place.
    if (calls.seek(rawHandle(), static_cast<float>(seconds)) != 0)
        qCDebug(calls.log) << "Seek Failed:" << seconds;
    else
        qCDebug(calls.log) << "Seek:" << seconds;
}

void HxFilePlayerPrivate::applyVolume(double requested)
{
    if (!handle)
        return;
    // The fraction is cut off, not rounded: 79.9 is sent as 79.
    const int value = static_cast<int>(requested);
    if (calls.setVolume(rawHandle(), value) != 0)
        qCDebug(calls.log) << "Set Volume Failed:" << value;
    else
        qCDebug(calls.log) << "Set Volume:" << value;
}

void HxFilePlayerPrivate::pollPosition()
{
    HxMediaPlayer *q = player();
    if (freezeUpdate || status != HxMediaPlayer::Playing || !handle)
        return;
    // Read into a local, so a failing call leaves the last known position standing.
    float seconds = 0;
    if (calls.position(rawHandle(), seconds) == 0)
        q->setPosition(seconds);
}
