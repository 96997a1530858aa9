/*
 * Stands in for a video player that lives behind Qt Remote Objects. Getters read the property
 * values cached in this process, while setters and slots only send a request to the source through
 * send(). A written value therefore shows in a getter, and its change signal fires, only once the
 * source has sent it back. Requests carry a property or method index looked up by name in this
 * class's meta-object.
 */
#include "hxvideoplayerreplica.h"
#include "hxvideoplayerreplica_p.h"

#include "hxplayerinterfaces_p.h"

#include "hxremoteinterfaces_p.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVideoPlayerReplica, "Hx.VideoPlayerReplica")

namespace {

HxVideoPlayerReplica *s_instance = nullptr;

} // namespace

HxVideoPlayerReplica::HxVideoPlayerReplica(QRemoteObjectNode *node, const QString &name)
    : QRemoteObjectReplica(ConstructWithNode)
    , d_ptr(new HxVideoPlayerReplicaPrivate(this))
{
    // The replica constructed last wins: a second one replaces the first as the result of
    // instance().
    s_instance = this;
    // initializeNode() calls the virtual initialize(), so it has to run from this constructor; in
    // the base constructor the override would not be reached yet.
    initializeNode(node, name.isEmpty() ? QStringLiteral("HxVideoPlayer") : name);
}

HxVideoPlayerReplica::~HxVideoPlayerReplica()
{
    // The check keeps a newer replica registered when an older one is destroyed after it was
    // replaced.
    if (s_instance == this)
        s_instance = nullptr;
}

HxVideoPlayerReplica *HxVideoPlayerReplica::instance()
{
    return s_instance;
}

void HxVideoPlayerReplica::initialize()
{
    // These are the values the getters return until the source's own values arrive.
    setProperties(hxInitialValues(HxVideoPlayerInterface::properties()));
}

HxMediaPlayer::Status HxVideoPlayerReplica::status() const
{
    const QVariant value = propAsVariant(HxVideoPlayerInterface::status);
    // A failed conversion is only logged. value() then yields a default-constructed result, here
    // the enumerator with value 0, and the other getters fall back the same way, to an empty
    // string, an empty URL or 0.0.
    if (!value.canConvert<HxMediaPlayer::Status>())
        qCWarning(lcVideoPlayerReplica, "cannot convert the property status to type HxMediaPlayer::Status");
    return value.value<HxMediaPlayer::Status>();
}

QUrl HxVideoPlayerReplica::source() const
{
    const QVariant value = propAsVariant(HxVideoPlayerInterface::source);
    if (!value.canConvert<QUrl>())
        qCWarning(lcVideoPlayerReplica, "cannot convert the property source to type QUrl");
    return value.value<QUrl>();
}

double HxVideoPlayerReplica::volume() const
{
    const QVariant value = propAsVariant(HxVideoPlayerInterface::volume);
    if (!value.canConvert<double>())
        qCWarning(lcVideoPlayerReplica, "cannot convert the property volume to type qreal");
    return value.value<double>();
}

double HxVideoPlayerReplica::duration() const
{
    const QVariant value = propAsVariant(HxVideoPlayerInterface::duration);
    if (!value.canConvert<double>())
        qCWarning(lcVideoPlayerReplica, "cannot convert the property duration to type qreal");
    return value.value<double>();
}

double HxVideoPlayerReplica::position() const
{
    const QVariant value = propAsVariant(HxVideoPlayerInterface::position);
    if (!value.canConvert<double>())
        qCWarning(lcVideoPlayerReplica, "cannot convert the property position to type qreal");
    return value.value<double>();
}

QString HxVideoPlayerReplica::memoryName() const
{
    const QVariant value = propAsVariant(HxVideoPlayerInterface::memoryName);
    if (!value.canConvert<QString>())
        qCWarning(lcVideoPlayerReplica, "cannot convert the property memoryName to type QString");
    return value.value<QString>();
}

void HxVideoPlayerReplica::setSource(const QUrl &source)
{
    // Looked up once, on the first call, and kept for the life of the process. The text must match
    // the Q_PROPERTY name exactly, or the index is -1.
    static const int index = staticMetaObject.indexOfProperty("source");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(source)});
}

void HxVideoPlayerReplica::setVolume(double volume)
{
    static const int index = staticMetaObject.indexOfProperty("volume");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(volume)});
}

void HxVideoPlayerReplica::setMemoryName(const QString &memoryName)
{
    static const int index = staticMetaObject.indexOfProperty("memoryName");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(memoryName)});
}

void HxVideoPlayerReplica::setStatus(HxMediaPlayer::Status status)
{
    // The status property has no WRITE accessor, so the value travels as a slot call instead of a
    // property write. The signature must be in the normalized form moc stores, without spaces or
    // parameter names.
    static const int index = staticMetaObject.indexOfSlot("setStatus(HxMediaPlayer::Status)");
    send(QMetaObject::InvokeMetaMethod, index, {QVariant::fromValue(status)});
}

void HxVideoPlayerReplica::setDuration(double value)
{
    static const int index = staticMetaObject.indexOfSlot("setDuration(double)");
    send(QMetaObject::InvokeMetaMethod, index, {QVariant::fromValue(value)});
}

void HxVideoPlayerReplica::setPosition(double value)
{
    static const int index = staticMetaObject.indexOfSlot("setPosition(double)");
    send(QMetaObject::InvokeMetaMethod, index, {QVariant::fromValue(value)});
}

void HxVideoPlayerReplica::play()
{
    static const int index = staticMetaObject.indexOfSlot("play()");
    // Nothing is emitted locally here; playRequested() reaches this process only when the source
    // emits it.
    send(QMetaObject::InvokeMetaMethod, index, {});
}

void HxVideoPlayerReplica::pause()
{
    static const int index = staticMetaObject.indexOfSlot("pause()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

void HxVideoPlayerReplica::stop()
{
    static const int index = staticMetaObject.indexOfSlot("stop()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

void HxVideoPlayerReplica::seek(double pos)
{
    static const int index = staticMetaObject.indexOfSlot("seek(double)");
    send(QMetaObject::InvokeMetaMethod, index, {QVariant::fromValue(pos)});
}

QRemoteObjectReplica *hxMakeVideoPlayerReplica(QRemoteObjectNode *node)
{
    // The omitted name makes the constructor use "HxVideoPlayer", and the new object is what
    // instance() returns from then on.
    return new HxVideoPlayerReplica(node);
}
