/*
 * Keeps the audio player's state in the core and announces changes through signals. Setting a
 * source is handled here because it also empties the video player; the other setters and the play,
 * pause and stop calls go to the HxPlayerSetters helpers. A file-wide pointer gives access to the
 * current adaptor, which the video side needs as its counterpart.
 */
#include "hxaudioplayeradaptor.h"
#include "hxaudioplayeradaptor_p.h"

#include "hxplayerinterfaces_p.h"

#include "hxvideoplayeradaptor.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAudioPlayerAdaptor, "Hx.AudioPlayerAdaptor")

namespace {

HxAudioPlayerAdaptor *s_instance = nullptr;

} // namespace

HxAudioPlayerAdaptor::HxAudioPlayerAdaptor(QObject *parent)
    : HxAudioPlayerAdaptor(*new HxAudioPlayerAdaptorPrivate(this), parent)
{
}

// Takes ownership of dd through d_ptr, so it has to come from new.
HxAudioPlayerAdaptor::HxAudioPlayerAdaptor(HxAudioPlayerAdaptorPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    HxMediaPlayer::registerMetatypes();
    // The newest adaptor becomes the instance.
    s_instance = this;
}

HxAudioPlayerAdaptor::~HxAudioPlayerAdaptor()
{
    // An older adaptor destroyed after a newer one was created must not clear the newer one's
    // entry.
    if (s_instance == this)
        s_instance = nullptr;
}

HxAudioPlayerAdaptor *HxAudioPlayerAdaptor::instance()
{
    return s_instance;
}

HxMediaPlayer::Status HxAudioPlayerAdaptor::status() const
{
    Q_D(const HxAudioPlayerAdaptor);
    return d->status;
}

QUrl HxAudioPlayerAdaptor::source() const
{
    Q_D(const HxAudioPlayerAdaptor);
    return d->source;
}

double HxAudioPlayerAdaptor::volume() const
{
    Q_D(const HxAudioPlayerAdaptor);
    return d->volume;
}

double HxAudioPlayerAdaptor::duration() const
{
    Q_D(const HxAudioPlayerAdaptor);
    return d->duration;
}

double HxAudioPlayerAdaptor::position() const
{
    Q_D(const HxAudioPlayerAdaptor);
    return d->position;
}

void HxAudioPlayerAdaptor::setSource(const QUrl &source)
{
    Q_D(HxAudioPlayerAdaptor);
    // Setting the same URL again returns before the video player is touched and without a signal.
    if (d->source == source)
        return;
    // One of the two players holds a file at a time; an empty URL leaves the
    // other alone, so the two setters never call each other back.
    if (source.isValid() && HxVideoPlayerAdaptor::instance())
        HxVideoPlayerAdaptor::instance()->setSource(QUrl());
    qCInfo(lcAudioPlayerAdaptor, "set source: %s", source.toString().toLocal8Bit().constData());
    // Stored before the signal, so a slot that calls source() already sees the new URL.
    d->source = source;
    emit sourceChanged(source);
}

void HxAudioPlayerAdaptor::setVolume(double volume)
{
    // The private object derives from HxPlayerState, so it can be passed to the helper as the
    // shared state.
    HxPlayerSetters::setVolume(this, *d_func(), volume, lcAudioPlayerAdaptor);
}

void HxAudioPlayerAdaptor::setStatus(HxMediaPlayer::Status status)
{
    HxPlayerSetters::setStatus(this, *d_func(), status, lcAudioPlayerAdaptor);
}

void HxAudioPlayerAdaptor::setDuration(double value)
{
    HxPlayerSetters::setDuration(this, *d_func(), value, lcAudioPlayerAdaptor);
}

void HxAudioPlayerAdaptor::setPosition(double value)
{
    HxPlayerSetters::setPosition(this, *d_func(), value);
}

void HxAudioPlayerAdaptor::play()
{
    HxPlayerSetters::play(this, lcAudioPlayerAdaptor);
}

void HxAudioPlayerAdaptor::pause()
{
    HxPlayerSetters::pause(this, lcAudioPlayerAdaptor);
}

void HxAudioPlayerAdaptor::stop()
{
    HxPlayerSetters::stop(this, lcAudioPlayerAdaptor);
}

// Returns a plain QObject, so the core can create the adaptor through HxPlayerSourceMakers without
// knowing its class.
QObject *hxMakeAudioPlayerAdaptor(QObject *parent)
{
    return new HxAudioPlayerAdaptor(parent);
}
