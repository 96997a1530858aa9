/*
 * Reads the two lesson byte arrays from the replica's cache and sends writes on to the source,
 * which reports changed values back. The constructor registers the object as the process's
 * instance and binds it to the node; initialize() supplies the starting values, in the order by
 * which the getters index them.
 */
#include "hxlessoninforeplica.h"
#include "hxlessoninforeplica_p.h"

#include "hxremoteinterfaces_p.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLessonInfoReplica, "Hx.LessonInfoReplica")

namespace {

HxLessonInfoReplica *s_instance = nullptr;

} // namespace

HxLessonInfoReplica::HxLessonInfoReplica(QRemoteObjectNode *node, const QString &name)
    : QRemoteObjectReplica(ConstructWithNode)
    , d_ptr(new HxLessonInfoReplicaPrivate(this))
{
    s_instance = this;
    initializeNode(node, name.isEmpty() ? QStringLiteral("HxLessonInfo") : name);
}

HxLessonInfoReplica::~HxLessonInfoReplica()
{
    if (s_instance == this)
        s_instance = nullptr;
}

HxLessonInfoReplica *HxLessonInfoReplica::instance()
{
    return s_instance;
}

void HxLessonInfoReplica::initialize()
{
    setProperties(hxInitialValues(HxLessonInfoInterface::properties()));
}

QByteArray HxLessonInfoReplica::roomInfo() const
{
    // A value of an unsuitable type is logged and read as an empty array, with no other sign to
    // the caller.
    const QVariant value = propAsVariant(HxLessonInfoInterface::roomInfo);
    if (!value.canConvert<QByteArray>())
        qCWarning(lcLessonInfoReplica, "cannot convert the property roomInfo to type QByteArray");
    return value.value<QByteArray>();
}

QByteArray HxLessonInfoReplica::addressBook() const
{
    const QVariant value = propAsVariant(HxLessonInfoInterface::addressBook);
    if (!value.canConvert<QByteArray>())
        qCWarning(lcLessonInfoReplica, "cannot convert the property addressBook to type QByteArray");
    return value.value<QByteArray>();
}

void HxLessonInfoReplica::setRoomInfo(const QByteArray &roomInfo)
{
    // Looked up once per process. The cached value stays as it is until the source reports the
    // change.
    static const int index = staticMetaObject.indexOfProperty("roomInfo");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(roomInfo)});
}

void HxLessonInfoReplica::setAddressBook(const QByteArray &addressBook)
{
    static const int index = staticMetaObject.indexOfProperty("addressBook");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(addressBook)});
}
