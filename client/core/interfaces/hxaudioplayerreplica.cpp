/*
 * Mirrors the core's audio player in another process. Getters read the replica's local copy of the
 * properties, and setters and playback calls are sent to the source as a property write or a slot
 * call. Nothing here updates the local copy on a set, so a getter can return the old value until
 * the source reports the change.
 */
#include "hxaudioplayerreplica.h"
#include "hxaudioplayerreplica_p.h"

#include "hxplayerinterfaces_p.h"

#include "hxremoteinterfaces_p.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAudioPlayerReplica, "Hx.AudioPlayerReplica")

namespace {

HxAudioPlayerReplica *s_instance = nullptr;

} // namespace

// An empty name falls back to "HxAudioPlayer", the type name the adaptor declares.
// initializeNode() is called in the constructor body, where virtual calls already reach this
// class's initialize().
HxAudioPlayerReplica::HxAudioPlayerReplica(QRemoteObjectNode *node, const QString &name)
    : QRemoteObjectReplica(ConstructWithNode)
    , d_ptr(new HxAudioPlayerReplicaPrivate(this))
{
    s_instance = this;
    initializeNode(node, name.isEmpty() ? QStringLiteral("HxAudioPlayer") : name);
}

HxAudioPlayerReplica::~HxAudioPlayerReplica()
{
    // A replica that has been replaced as the instance leaves its successor's entry alone.
    if (s_instance == this)
        s_instance = nullptr;
}

HxAudioPlayerReplica *HxAudioPlayerReplica::instance()
{
    return s_instance;
}

// Gives the getters values to return before the source has answered. The list is positional: its
// order has to match the HxPlayerInterface indexes that the getters pass to propAsVariant(). The
// metatypes are registered first because status travels as a custom type.
void HxAudioPlayerReplica::initialize()
{
    HxMediaPlayer::registerMetatypes();
    setProperties(hxInitialValues(HxPlayerInterface::properties()));
}

// A value that does not convert is logged, and value() then yields a default-constructed result.
// The other getters work the same way, so a broken volume reads as 0.0 and a broken source as an
// empty URL.
HxMediaPlayer::Status HxAudioPlayerReplica::status() const
{
    const QVariant value = propAsVariant(HxPlayerInterface::status);
    if (!value.canConvert<HxMediaPlayer::Status>())
        qCWarning(lcAudioPlayerReplica, "cannot convert the property status to type HxMediaPlayer::Status");
    return value.value<HxMediaPlayer::Status>();
}

QUrl HxAudioPlayerReplica::source() const
{
    const QVariant value = propAsVariant(HxPlayerInterface::source);
    if (!value.canConvert<QUrl>())
        qCWarning(lcAudioPlayerReplica, "cannot convert the property source to type QUrl");
    return value.value<QUrl>();
}

double HxAudioPlayerReplica::volume() const
{
    const QVariant value = propAsVariant(HxPlayerInterface::volume);
    if (!value.canConvert<double>())
        qCWarning(lcAudioPlayerReplica, "cannot convert the property volume to type qreal");
    return value.value<double>();
}

double HxAudioPlayerReplica::duration() const
{
    const QVariant value = propAsVariant(HxPlayerInterface::duration);
    if (!value.canConvert<double>())
        qCWarning(lcAudioPlayerReplica, "cannot convert the property duration to type qreal");
    return value.value<double>();
}

double HxAudioPlayerReplica::position() const
{
    const QVariant value = propAsVariant(HxPlayerInterface::position);
    if (!value.canConvert<double>())
        qCWarning(lcAudioPlayerReplica, "cannot convert the property position to type qreal");
    return value.value<double>();
}

void HxAudioPlayerReplica::setSource(const QUrl &source)
{
    // Looked up once and kept, as the meta-object does not change at run time. This is a property
    // index and belongs with WriteProperty; the slot calls below use method indexes, which are
    // numbered separately.
    static const int index = staticMetaObject.indexOfProperty("source");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(source)});
}

void HxAudioPlayerReplica::setVolume(double volume)
{
    static const int index = staticMetaObject.indexOfProperty("volume");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(volume)});
}

// Status has no writable property on the source, so it is changed by invoking the slot; duration
// and position follow the same route.
void HxAudioPlayerReplica::setStatus(HxMediaPlayer::Status status)
{
    // The text has to be the normalized signature, with the full type name and no spaces;
    // otherwise indexOfSlot() returns -1.
    static const int index = staticMetaObject.indexOfSlot("setStatus(HxMediaPlayer::Status)");
    send(QMetaObject::InvokeMetaMethod, index, {QVariant::fromValue(status)});
}

void HxAudioPlayerReplica::setDuration(double value)
{
    static const int index = staticMetaObject.indexOfSlot("setDuration(double)");
    send(QMetaObject::InvokeMetaMethod, index, {QVariant::fromValue(value)});
}

void HxAudioPlayerReplica::setPosition(double value)
{
    static const int index = staticMetaObject.indexOfSlot("setPosition(double)");
    send(QMetaObject::InvokeMetaMethod, index, {QVariant::fromValue(value)});
}

void HxAudioPlayerReplica::play()
{
    // A slot without parameters still needs its parentheses in the lookup, and its argument list
    // is empty.
    static const int index = staticMetaObject.indexOfSlot("play()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

void HxAudioPlayerReplica::pause()
{
    static const int index = staticMetaObject.indexOfSlot("pause()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

void HxAudioPlayerReplica::stop()
{
    static const int index = staticMetaObject.indexOfSlot("stop()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

// Returned as the base type, so the caller does not need this class's header.
QRemoteObjectReplica *hxMakeAudioPlayerReplica(QRemoteObjectNode *node)
{
    return new HxAudioPlayerReplica(node);
}
