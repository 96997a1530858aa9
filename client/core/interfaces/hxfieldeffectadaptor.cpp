#include "hxfieldeffectadaptor.h"
#include "hxfieldeffectadaptor_p.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFieldEffectAdaptor, "Hx.FieldEffectAdaptor")

namespace {

HxFieldEffectAdaptor *s_instance = nullptr;

} // namespace

HxFieldEffectAdaptor::HxFieldEffectAdaptor(QObject *parent)
    : HxFieldEffectAdaptor(*new HxFieldEffectAdaptorPrivate(this), parent)
{
}

HxFieldEffectAdaptor::HxFieldEffectAdaptor(HxFieldEffectAdaptorPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    s_instance = this;
}

HxFieldEffectAdaptor::~HxFieldEffectAdaptor()
{
    if (s_instance == this)
        s_instance = nullptr;
}

HxFieldEffectAdaptor *HxFieldEffectAdaptor::instance()
{
    return s_instance;
}

HxMediaPlayer::Status HxFieldEffectAdaptor::status() const
{
    Q_D(const HxFieldEffectAdaptor);
    return d->status;
}

QUrl HxFieldEffectAdaptor::source() const
{
    Q_D(const HxFieldEffectAdaptor);
    return d->source;
}

double HxFieldEffectAdaptor::volume() const
{
    Q_D(const HxFieldEffectAdaptor);
    return d->volume;
}

double HxFieldEffectAdaptor::duration() const
{
    Q_D(const HxFieldEffectAdaptor);
    return d->duration;
}

double HxFieldEffectAdaptor::position() const
{
    Q_D(const HxFieldEffectAdaptor);
    return d->position;
}

void HxFieldEffectAdaptor::setSource(const QUrl &source)
{
    Q_D(HxFieldEffectAdaptor);
    if (d->source == source)
        return;
    qCInfo(lcFieldEffectAdaptor, "set source: %s", source.toString().toLocal8Bit().constData());
    // Each new effect stops the one playing and, when it is a file, starts itself.
    qCInfo(lcFieldEffectAdaptor, "emit stopRequested()");
    emit stopRequested();
    d->source = source;
    emit sourceChanged(source);
    if (source.isValid()) {
        qCInfo(lcFieldEffectAdaptor, "emit playRequested()");
        emit playRequested();
    }
}

void HxFieldEffectAdaptor::setVolume(double volume)
{
    Q_D(HxFieldEffectAdaptor);
    if (qFuzzyCompare(d->volume, volume))
        return;
    qCInfo(lcFieldEffectAdaptor, "set volume: %f", volume);
    d->volume = volume;
    emit volumeChanged(volume);
}

void HxFieldEffectAdaptor::setStatus(HxMediaPlayer::Status status)
{
    Q_D(HxFieldEffectAdaptor);
    if (d->status == status)
        return;
    switch (status) {
    case HxMediaPlayer::Stopped:
        qCInfo(lcFieldEffectAdaptor, "set status: HxMediaPlayer::Stopped");
        break;
    case HxMediaPlayer::Paused:
        qCInfo(lcFieldEffectAdaptor, "set status: HxMediaPlayer::Paused");
        break;
    case HxMediaPlayer::Playing:
        qCInfo(lcFieldEffectAdaptor, "set status: HxMediaPlayer::Playing");
        break;
    }
    d->status = status;
    emit statusChanged(status);
}

void HxFieldEffectAdaptor::setDuration(double value)
{
    Q_D(HxFieldEffectAdaptor);
    if (qFuzzyCompare(d->duration, value))
        return;
    qCInfo(lcFieldEffectAdaptor, "set duration: %f", value);
    d->duration = value;
    emit durationChanged(value);
}

void HxFieldEffectAdaptor::setPosition(double value)
{
    Q_D(HxFieldEffectAdaptor);
    if (qFuzzyCompare(d->position, value))
        return;
    d->position = value;
    emit positionChanged(value);
}

void HxFieldEffectAdaptor::play()
{
    qCInfo(lcFieldEffectAdaptor, "emit playRequested()");
    emit playRequested();
}

void HxFieldEffectAdaptor::pause()
{
    qCInfo(lcFieldEffectAdaptor, "emit pauseRequested()");
    emit pauseRequested();
}

void HxFieldEffectAdaptor::stop()
{
    qCInfo(lcFieldEffectAdaptor, "emit stopRequested()");
    emit stopRequested();
}
