#include "hxaudioplayeradaptor.h"
#include "hxaudioplayeradaptor_p.h"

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

HxAudioPlayerAdaptor::HxAudioPlayerAdaptor(HxAudioPlayerAdaptorPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    HxMediaPlayer::registerMetatypes();
    s_instance = this;
}

HxAudioPlayerAdaptor::~HxAudioPlayerAdaptor()
{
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
    if (d->source == source)
        return;
    // One of the two players holds a file at a time; an empty URL leaves the
    // other alone, so the two setters never call each other back.
    if (source.isValid() && HxVideoPlayerAdaptor::instance())
        HxVideoPlayerAdaptor::instance()->setSource(QUrl());
    qCInfo(lcAudioPlayerAdaptor, "set source: %s", source.toString().toLocal8Bit().constData());
    d->source = source;
    emit sourceChanged(source);
}

void HxAudioPlayerAdaptor::setVolume(double volume)
{
    Q_D(HxAudioPlayerAdaptor);
    if (qFuzzyCompare(d->volume, volume))
        return;
    qCInfo(lcAudioPlayerAdaptor, "set volume: %f", volume);
    d->volume = volume;
    emit volumeChanged(volume);
}

void HxAudioPlayerAdaptor::setStatus(HxMediaPlayer::Status status)
{
    Q_D(HxAudioPlayerAdaptor);
    if (d->status == status)
        return;
    switch (status) {
    case HxMediaPlayer::Stopped:
        qCInfo(lcAudioPlayerAdaptor, "set status: HxMediaPlayer::Stopped");
        break;
    case HxMediaPlayer::Paused:
        qCInfo(lcAudioPlayerAdaptor, "set status: HxMediaPlayer::Paused");
        break;
    case HxMediaPlayer::Playing:
        qCInfo(lcAudioPlayerAdaptor, "set status: HxMediaPlayer::Playing");
        break;
    }
    d->status = status;
    emit statusChanged(status);
}

void HxAudioPlayerAdaptor::setDuration(double value)
{
    Q_D(HxAudioPlayerAdaptor);
    if (qFuzzyCompare(d->duration, value))
        return;
    qCInfo(lcAudioPlayerAdaptor, "set duration: %f", value);
    d->duration = value;
    emit durationChanged(value);
}

void HxAudioPlayerAdaptor::setPosition(double value)
{
    Q_D(HxAudioPlayerAdaptor);
    if (qFuzzyCompare(d->position, value))
        return;
    d->position = value;
    emit positionChanged(value);
}

void HxAudioPlayerAdaptor::play()
{
    qCInfo(lcAudioPlayerAdaptor, "emit playRequested()");
    emit playRequested();
}

void HxAudioPlayerAdaptor::pause()
{
    qCInfo(lcAudioPlayerAdaptor, "emit pauseRequested()");
    emit pauseRequested();
}

void HxAudioPlayerAdaptor::stop()
{
    qCInfo(lcAudioPlayerAdaptor, "emit stopRequested()");
    emit stopRequested();
}
