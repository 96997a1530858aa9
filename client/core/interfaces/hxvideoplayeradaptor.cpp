/*
 * Holds the video player's state and announces its changes. Each setter returns early when the
 * value is unchanged, and otherwise stores it before emitting, so a slot that reads the getter
 * sees the new value. The play, pause, stop and seek methods leave the state alone and only emit
 * requests for connected code to act on. Setting a valid source also clears the audio player's,
 * reached through its instance().
 */
#include "hxvideoplayeradaptor.h"
#include "hxvideoplayeradaptor_p.h"

#include "hxplayerinterfaces_p.h"

#include "hxaudioplayeradaptor.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVideoPlayerAdaptor, "Hx.VideoPlayerAdaptor")

namespace {

// The adaptor constructed last, not owned here; null before the first one.
HxVideoPlayerAdaptor *s_instance = nullptr;

} // namespace

HxVideoPlayerAdaptor::HxVideoPlayerAdaptor(QObject *parent)
    : HxVideoPlayerAdaptor(*new HxVideoPlayerAdaptorPrivate(this), parent)
{
}

HxVideoPlayerAdaptor::HxVideoPlayerAdaptor(HxVideoPlayerAdaptorPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    HxMediaPlayer::registerMetatypes();
    s_instance = this;
}

HxVideoPlayerAdaptor::~HxVideoPlayerAdaptor()
{
    // A newer adaptor may have taken the pointer over. With A made before B, destroying A leaves B
    // in place; destroying B sets null, even if A still lives.
    if (s_instance == this)
        s_instance = nullptr;
}

HxVideoPlayerAdaptor *HxVideoPlayerAdaptor::instance()
{
    return s_instance;
}

HxMediaPlayer::Status HxVideoPlayerAdaptor::status() const
{
    Q_D(const HxVideoPlayerAdaptor);
    return d->status;
}

QUrl HxVideoPlayerAdaptor::source() const
{
    Q_D(const HxVideoPlayerAdaptor);
    return d->source;
}

double HxVideoPlayerAdaptor::volume() const
{
    Q_D(const HxVideoPlayerAdaptor);
    return d->volume;
}

double HxVideoPlayerAdaptor::duration() const
{
    Q_D(const HxVideoPlayerAdaptor);
    return d->duration;
}

double HxVideoPlayerAdaptor::position() const
{
    Q_D(const HxVideoPlayerAdaptor);
    return d->position;
}

QString HxVideoPlayerAdaptor::memoryName() const
{
    Q_D(const HxVideoPlayerAdaptor);
    return d->memoryName;
}

void HxVideoPlayerAdaptor::setSource(const QUrl &source)
{
    Q_D(HxVideoPlayerAdaptor);
    // Setting the same URL again stops here, so it does not clear the audio player either.
    if (d->source == source)
        return;
    // One of the two players holds a file at a time; an empty URL leaves the
    // other alone, so the two setters never call each other back.
    if (source.isValid() && HxAudioPlayerAdaptor::instance())
        HxAudioPlayerAdaptor::instance()->setSource(QUrl());
    qCInfo(lcVideoPlayerAdaptor, "set source: %s", source.toString().toLocal8Bit().constData());
    d->source = source;
    emit sourceChanged(source);
}

void HxVideoPlayerAdaptor::setVolume(double volume)
{
    Q_D(HxVideoPlayerAdaptor);
    // The comparison is relative, to about one part in 10^12: going from 100.0 to 100.00000000001
    // counts as no change. The value is not clamped to a range.
    if (qFuzzyCompare(d->volume, volume))
        return;
    qCInfo(lcVideoPlayerAdaptor, "set volume: %f", volume);
    d->volume = volume;
    emit volumeChanged(volume);
}

void HxVideoPlayerAdaptor::setMemoryName(const QString &memoryName)
{
    Q_D(HxVideoPlayerAdaptor);
    if (d->memoryName == memoryName)
        return;
    qCInfo(lcVideoPlayerAdaptor, "set memoryName: %s", memoryName.toLocal8Bit().constData());
    d->memoryName = memoryName;
    emit memoryNameChanged(memoryName);
}

void HxVideoPlayerAdaptor::setStatus(HxMediaPlayer::Status status)
{
    Q_D(HxVideoPlayerAdaptor);
    if (d->status == status)
        return;
    // The switch only picks the log text; the store and the signal below apply to whatever status
    // was passed.
    switch (status) {
    case HxMediaPlayer::Stopped:
        qCInfo(lcVideoPlayerAdaptor, "set status: HxMediaPlayer::Stopped");
        break;
    case HxMediaPlayer::Paused:
        qCInfo(lcVideoPlayerAdaptor, "set status: HxMediaPlayer::Paused");
        break;
    case HxMediaPlayer::Playing:
        qCInfo(lcVideoPlayerAdaptor, "set status: HxMediaPlayer::Playing");
        break;
    }
    d->status = status;
    emit statusChanged(status);
}

void HxVideoPlayerAdaptor::setDuration(double value)
{
    Q_D(HxVideoPlayerAdaptor);
    // Against a stored 0.0 the relative tolerance shrinks to nothing, so even a tiny nonzero value
    // counts as a change, while 0.0 again does not.
    if (qFuzzyCompare(d->duration, value))
        return;
    qCInfo(lcVideoPlayerAdaptor, "set duration: %f", value);
    d->duration = value;
    emit durationChanged(value);
}

void HxVideoPlayerAdaptor::setPosition(double value)
{
    Q_D(HxVideoPlayerAdaptor);
    if (qFuzzyCompare(d->position, value))
        return;
    d->position = value;
    emit positionChanged(value);
}

void HxVideoPlayerAdaptor::play()
{
    qCInfo(lcVideoPlayerAdaptor, "emit playRequested()");
    emit playRequested();
}

void HxVideoPlayerAdaptor::pause()
{
    qCInfo(lcVideoPlayerAdaptor, "emit pauseRequested()");
    emit pauseRequested();
}

void HxVideoPlayerAdaptor::stop()
{
    qCInfo(lcVideoPlayerAdaptor, "emit stopRequested()");
    emit stopRequested();
}

// The position is passed on as given, not checked against duration, and the stored position stays
// as it was until setPosition is called.
void HxVideoPlayerAdaptor::seek(double pos)
{
    qCInfo(lcVideoPlayerAdaptor, "emit seekRequested(%f)", pos);
    emit seekRequested(pos);
}

// The declaration in hxplayerinterfaces_p.h gives this function its C linkage; without that
// include its name would be mangled and the weak references would not find it.
QObject *hxMakeVideoPlayerAdaptor(QObject *parent)
{
    return new HxVideoPlayerAdaptor(parent);
}
