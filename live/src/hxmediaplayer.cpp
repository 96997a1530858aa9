/*
 * Holds the properties common to media players and announces their changes. Setters ignore a value
 * that is equal or out of range; otherwise they store it, emit the signal and call an empty hook
 * that a subclass can fill. Changing the source or the speaker first deactivates the player, and
 * autoPlay decides whether it is activated again.
 */
#include "hxmediaplayer.h"
#include "hxmediaplayer_p.h"

#include <QMetaType>

HxMediaPlayerPrivate::HxMediaPlayerPrivate() = default;
HxMediaPlayerPrivate::~HxMediaPlayerPrivate() = default;

void HxMediaPlayerPrivate::setStatus(HxMediaPlayer::Status value)
{
    Q_Q(HxMediaPlayer);
    // Goes through the public setter, so a change made by the private side also emits
    // statusChanged.
    q->setStatus(value);
}

HxMediaPlayer::HxMediaPlayer(HxMediaPlayerPrivate &d, QObject *parent)
    : HxMediaSource(d, parent)
{
}

HxMediaPlayer::~HxMediaPlayer() = default;

HxMediaPlayer::Status HxMediaPlayer::status() const
{
    Q_D(const HxMediaPlayer);
    return d->status;
}

void HxMediaPlayer::setStatus(Status status)
{
    Q_D(HxMediaPlayer);
    if (d->status == status)
        return;
    d->status = status;
    Q_EMIT statusChanged(status);
}

QUrl HxMediaPlayer::source() const
{
    Q_D(const HxMediaPlayer);
    return d->source;
}

void HxMediaPlayer::setSource(const QUrl &url)
{
    Q_D(HxMediaPlayer);
    if (d->source == url)
        return;
    // Deactivated before the new source is stored, so that closing still sees the old one. The new
    // source must be in place before the activation below, since opening reads it.
    setActive(false);
    d->source = url;
    Q_EMIT sourceChanged();
    // An invalid or empty URL leaves the player inactive even with autoPlay on.
    if (url.isValid() && d->autoPlay)
        setActive(true);
    // Called last, when any automatic start has already been tried.
    onUrlChanged(url);
}

double HxMediaPlayer::position() const
{
    Q_D(const HxMediaPlayer);
    return d->position;
}

void HxMediaPlayer::setPosition(double position)
{
    Q_D(HxMediaPlayer);
    // The position poll arrives here repeatedly; a place that has not moved emits nothing.
    if (hxFuzzyEqual(d->position, position))
        return;
    d->position = position;
    Q_EMIT positionChanged(position);
}

double HxMediaPlayer::duration() const
{
    Q_D(const HxMediaPlayer);
    return d->duration;
}

void HxMediaPlayer::setDuration(double duration)
{
    Q_D(HxMediaPlayer);
    if (hxFuzzyEqual(d->duration, duration))
        return;
    d->duration = duration;
    Q_EMIT durationChanged(duration);
}

double HxMediaPlayer::volume() const
{
    Q_D(const HxMediaPlayer);
    return d->volume;
}

void HxMediaPlayer::setVolume(double volume)
{
    Q_D(HxMediaPlayer);
    // Values outside 0 to 100 are ignored, not clamped: a request for 120 leaves a volume of 80 at
    // 80.
    if (volume < 0 || volume > 100 || hxFuzzyEqual(d->volume, volume))
        return;
    d->volume = volume;
    Q_EMIT volumeChanged();
    onVolumeChanged(volume);
}

QString HxMediaPlayer::speakerName() const
{
    Q_D(const HxMediaPlayer);
    return d->speakerName;
}

void HxMediaPlayer::setSpeakerName(const QString &name)
{
    Q_D(HxMediaPlayer);
    if (d->speakerName == name)
        return;
    // The speaker is handed over when playback starts, so a new one needs a restart. Without
    // autoPlay a playing player stays off until it is activated again.
    setActive(false);
    d->speakerName = name;
    Q_EMIT speakerNameChanged();
    if (d->autoPlay)
        setActive(true);
    onSpeakerNameChanged(name);
}

int HxMediaPlayer::speed() const
{
    Q_D(const HxMediaPlayer);
    return d->speed;
}

void HxMediaPlayer::setSpeed(int speed)
{
    Q_D(HxMediaPlayer);
    // Speeds 1 to 5 are accepted, both ends included; others leave the current speed.
    if (speed < 1 || speed > 5 || speed == d->speed)
        return;
    d->speed = speed;
    Q_EMIT speedChanged();
    onSpeedChanged(speed);
}

bool HxMediaPlayer::freezeUpdate() const
{
    Q_D(const HxMediaPlayer);
    return d->freezeUpdate;
}

void HxMediaPlayer::setFreezeUpdate(bool freeze)
{
    Q_D(HxMediaPlayer);
    if (d->freezeUpdate == freeze)
        return;
    // Only the flag changes here. The file players' poll reads it, so after unfreezing the next
    // poll while playing catches up with the position.
    d->freezeUpdate = freeze;
    Q_EMIT freezeUpdateChanged();
}

bool HxMediaPlayer::isAutoPlay() const
{
    Q_D(const HxMediaPlayer);
    return d->autoPlay;
}

void HxMediaPlayer::setAutoPlay(bool autoPlay)
{
    Q_D(HxMediaPlayer);
    // Neither starts nor stops anything: the flag counts at the next change of source or speaker.
    d->autoPlay = autoPlay;
}

void HxMediaPlayer::registerMetatypes()
{
    // The static initializer runs once per process, even with several threads calling, so repeated
    // calls cost nothing.
    static const bool registered = [] {
        const QByteArray name = QByteArray(HxMediaPlayer::staticMetaObject.className()) + "::Status";
        // Registers the name and, under the type's id, the 32-bit int form.
        qRegisterMetaTypeStreamOperators<HxMediaPlayer::Status>(name.constData());
        return true;
    }();
    Q_UNUSED(registered)
}

void HxMediaPlayer::play() { }
void HxMediaPlayer::pause() { }
void HxMediaPlayer::stop() { }
void HxMediaPlayer::seek(double pos)
{
    Q_UNUSED(pos)
}

void HxMediaPlayer::onUrlChanged(const QUrl &url)
{
    Q_UNUSED(url)
}

void HxMediaPlayer::onVolumeChanged(double volume)
{
    Q_UNUSED(volume)
}

void HxMediaPlayer::onSpeakerNameChanged(const QString &name)
{
    Q_UNUSED(name)
}

void HxMediaPlayer::onSpeedChanged(int speed)
{
    Q_UNUSED(speed)
}

QDataStream &operator<<(QDataStream &stream, HxMediaPlayer::Status status)
{
    // Written as a fixed 32-bit integer, so the stored form does not depend on the enum's
    // underlying type. The operator below must read the same width.
    return stream << qint32(status);
}

QDataStream &operator>>(QDataStream &stream, HxMediaPlayer::Status &status)
{
    // If the stream has nothing left to read, the value stays 0 and the status becomes the one
    // numbered 0; the stream's own state tells of the failure.
    qint32 value = 0;
    stream >> value;
    status = static_cast<HxMediaPlayer::Status>(value);
    return stream;
}
