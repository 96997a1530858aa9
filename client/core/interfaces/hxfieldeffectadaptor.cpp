/*
 * Keeps the effect player's state in a private object and announces through signals when an effect
 * should stop or start, so the code that does the playing only has to listen. The getters read
 * that state directly. setSource emits its signals itself, while the other setters and the play,
 * pause and stop commands go through the HxPlayerSetters helpers. The adaptor constructed last is
 * the one instance() hands out.
 */
#include "hxfieldeffectadaptor.h"
#include "hxfieldeffectadaptor_p.h"

#include "hxplayerinterfaces_p.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFieldEffectAdaptor, "Hx.FieldEffectAdaptor")

namespace {

// The adaptor constructed last, or null; this pointer does not own the object.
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
    // A newer adaptor may have taken the slot since, and destroying an older one must not clear
    // it.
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
    // Setting the same URL again does not replay the effect; the source has to change in between,
    // for example to an empty URL.
    if (d->source == source)
        return;
    qCInfo(lcFieldEffectAdaptor, "set source: %s", source.toString().toLocal8Bit().constData());
    // Each new effect stops the one playing and, when it is a file, starts itself.
    qCInfo(lcFieldEffectAdaptor, "emit stopRequested()");
    // Emitted before the new source is stored, so a directly connected slot that calls source()
    // still sees the old one.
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
    HxPlayerSetters::setVolume(this, *d_func(), volume, lcFieldEffectAdaptor);
}

void HxFieldEffectAdaptor::setStatus(HxMediaPlayer::Status status)
{
    HxPlayerSetters::setStatus(this, *d_func(), status, lcFieldEffectAdaptor);
}

void HxFieldEffectAdaptor::setDuration(double value)
{
    HxPlayerSetters::setDuration(this, *d_func(), value, lcFieldEffectAdaptor);
}

void HxFieldEffectAdaptor::setPosition(double value)
{
    HxPlayerSetters::setPosition(this, *d_func(), value);
}

void HxFieldEffectAdaptor::play()
{
    HxPlayerSetters::play(this, lcFieldEffectAdaptor);
}

void HxFieldEffectAdaptor::pause()
{
    HxPlayerSetters::pause(this, lcFieldEffectAdaptor);
}

void HxFieldEffectAdaptor::stop()
{
    HxPlayerSetters::stop(this, lcFieldEffectAdaptor);
}

QObject *hxMakeFieldEffectAdaptor(QObject *parent)
{
    return new HxFieldEffectAdaptor(parent);
}
