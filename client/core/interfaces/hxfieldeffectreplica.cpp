/*
 * Stands in for a remote effect player: reads come from a local copy of the source's properties,
 * while writes and commands are sent over the node to the source. A setter therefore changes
 * nothing here by itself; the new value shows up once the source reports it back. The getters look
 * values up by position and the senders by property name or slot signature, so both depend on the
 * class declaration staying in step with the source. The newest replica is the one instance()
 * hands out.
 */
#include "hxfieldeffectreplica.h"
#include "hxfieldeffectreplica_p.h"

#include "hxplayerinterfaces_p.h"

#include "hxremoteinterfaces_p.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFieldEffectReplica, "Hx.FieldEffectReplica")

namespace {

HxFieldEffectReplica *s_instance = nullptr;

} // namespace

HxFieldEffectReplica::HxFieldEffectReplica(QRemoteObjectNode *node, const QString &name)
    : QRemoteObjectReplica(ConstructWithNode)
    , d_ptr(new HxFieldEffectReplicaPrivate(this))
{
    s_instance = this;
    // The name has to equal the one the source is published under; an empty name selects the
    // default, which is what hxMakeFieldEffectReplica relies on.
    initializeNode(node, name.isEmpty() ? QStringLiteral("HxFieldEffect") : name);
}

HxFieldEffectReplica::~HxFieldEffectReplica()
{
    if (s_instance == this)
        s_instance = nullptr;
}

HxFieldEffectReplica *HxFieldEffectReplica::instance()
{
    return s_instance;
}

void HxFieldEffectReplica::initialize()
{
    HxMediaPlayer::registerMetatypes();
    // Gives the properties starting values to return until the source's own arrive. The list is
    // matched to them by position, so its order must follow the declaration.
    setProperties(hxInitialValues(HxPlayerInterface::properties()));
}

HxMediaPlayer::Status HxFieldEffectReplica::status() const
{
    const QVariant value = propAsVariant(HxPlayerInterface::status);
    // A value of the wrong type is only logged; value() then yields a default result, such as 0
    // for a double. The getters below do the same.
    if (!value.canConvert<HxMediaPlayer::Status>())
        qCWarning(lcFieldEffectReplica, "cannot convert the property status to type HxMediaPlayer::Status");
    return value.value<HxMediaPlayer::Status>();
}

QUrl HxFieldEffectReplica::source() const
{
    const QVariant value = propAsVariant(HxPlayerInterface::source);
    if (!value.canConvert<QUrl>())
        qCWarning(lcFieldEffectReplica, "cannot convert the property source to type QUrl");
    return value.value<QUrl>();
}

double HxFieldEffectReplica::volume() const
{
    const QVariant value = propAsVariant(HxPlayerInterface::volume);
    if (!value.canConvert<double>())
        qCWarning(lcFieldEffectReplica, "cannot convert the property volume to type qreal");
    return value.value<double>();
}

double HxFieldEffectReplica::duration() const
{
    const QVariant value = propAsVariant(HxPlayerInterface::duration);
    if (!value.canConvert<double>())
        qCWarning(lcFieldEffectReplica, "cannot convert the property duration to type qreal");
    return value.value<double>();
}

double HxFieldEffectReplica::position() const
{
    const QVariant value = propAsVariant(HxPlayerInterface::position);
    if (!value.canConvert<double>())
        qCWarning(lcFieldEffectReplica, "cannot convert the property position to type qreal");
    return value.value<double>();
}

void HxFieldEffectReplica::setSource(const QUrl &source)
{
    // Looked up once, on the first call, and kept, since the index cannot change while the program
    // runs.
    static const int index = staticMetaObject.indexOfProperty("source");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(source)});
}

void HxFieldEffectReplica::setVolume(double volume)
{
    static const int index = staticMetaObject.indexOfProperty("volume");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(volume)});
}

void HxFieldEffectReplica::setStatus(HxMediaPlayer::Status status)
{
    // status has no WRITE accessor, so the value goes through the slot. The text must match the
    // normalized signature exactly; otherwise the lookup gives -1.
    static const int index = staticMetaObject.indexOfSlot("setStatus(HxMediaPlayer::Status)");
    send(QMetaObject::InvokeMetaMethod, index, {QVariant::fromValue(status)});
}

void HxFieldEffectReplica::setDuration(double value)
{
    static const int index = staticMetaObject.indexOfSlot("setDuration(double)");
    send(QMetaObject::InvokeMetaMethod, index, {QVariant::fromValue(value)});
}

void HxFieldEffectReplica::setPosition(double value)
{
    static const int index = staticMetaObject.indexOfSlot("setPosition(double)");
    send(QMetaObject::InvokeMetaMethod, index, {QVariant::fromValue(value)});
}

void HxFieldEffectReplica::play()
{
    static const int index = staticMetaObject.indexOfSlot("play()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

void HxFieldEffectReplica::pause()
{
    static const int index = staticMetaObject.indexOfSlot("pause()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

void HxFieldEffectReplica::stop()
{
    static const int index = staticMetaObject.indexOfSlot("stop()");
    send(QMetaObject::InvokeMetaMethod, index, {});
}

QRemoteObjectReplica *hxMakeFieldEffectReplica(QRemoteObjectNode *node)
{
    return new HxFieldEffectReplica(node);
}
