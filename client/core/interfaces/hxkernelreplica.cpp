/*
 * Gives a route process its end of the core's "HxKernel" object and sets up the connection behind
 * it. Getters read locally cached property values, while setters only send a write request, so a
 * new value appears here once the source has reported it back. initializeReplica() hands the
 * scheduler's last arguments to bootstrap(), which takes the node's URL from them, connects a
 * node, waits for the kernel source and then acquires the optional replicas picked by the flags.
 * One owner object under the application holds the node and the replicas, so a failed start is
 * undone by a single delete.
 */
#include "hxkernelreplica.h"
#include "hxkernelreplica_p.h"

#include "hxremoteinterfaces_p.h"

#include "hxservicedefaults.h"

#include <mvscheduler.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKernelReplica, "Hx.KernelReplica")

namespace {

// The replica constructed last. A destructor clears this only if it still points to the dying
// object: with A made before B, deleting A leaves B registered, while deleting B leaves null even
// if A lives.
HxKernelReplica *s_instance = nullptr;

} // namespace

HxKernelReplica::HxKernelReplica(QRemoteObjectNode *node, const QString &name)
    : QRemoteObjectReplica(ConstructWithNode)
    , d_ptr(new HxKernelReplicaPrivate(this))
{
    s_instance = this;
    // Done in the body rather than by the base constructor, because it leads to the virtual
    // initialize(), and a virtual call made during base construction could not reach this class's
    // override.
    initializeNode(node, name.isEmpty() ? QStringLiteral("HxKernel") : name);
}

HxKernelReplica::~HxKernelReplica()
{
    if (s_instance == this)
        s_instance = nullptr;
}

HxKernelReplica *HxKernelReplica::instance()
{
    return s_instance;
}

void HxKernelReplica::initialize()
{
    // Fills the cache so that getters have something to read before the source answers. The list
    // must follow the numbering of HxKernelInterface, since propAsVariant() finds a value by its
    // position.
    setProperties(hxInitialValues(HxKernelInterface::properties()));
}

// The pattern of the getters below: a cached value that cannot become the wanted type is logged,
// and value<T>() then returns a default-constructed T, here an empty string. The caller gets no
// other sign of the failure.
QString HxKernelReplica::username() const
{
    const QVariant value = propAsVariant(HxKernelInterface::username);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property username to type QString");
    return value.value<QString>();
}

QString HxKernelReplica::password() const
{
    const QVariant value = propAsVariant(HxKernelInterface::password);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property password to type QString");
    return value.value<QString>();
}

QString HxKernelReplica::roomid() const
{
    const QVariant value = propAsVariant(HxKernelInterface::roomid);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property roomId to type QString");
    return value.value<QString>();
}

QString HxKernelReplica::userid() const
{
    const QVariant value = propAsVariant(HxKernelInterface::userid);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property userid to type QString");
    return value.value<QString>();
}

QString HxKernelReplica::accessToken() const
{
    const QVariant value = propAsVariant(HxKernelInterface::accessToken);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property accessToken to type QString");
    return value.value<QString>();
}

QString HxKernelReplica::mqttHost() const
{
    const QVariant value = propAsVariant(HxKernelInterface::mqttHost);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property mqttHost to type QString");
    return value.value<QString>();
}

QString HxKernelReplica::mqttPort() const
{
    const QVariant value = propAsVariant(HxKernelInterface::mqttPort);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property mqttPort to type QString");
    return value.value<QString>();
}

QString HxKernelReplica::ossEndPoint() const
{
    const QVariant value = propAsVariant(HxKernelInterface::ossEndPoint);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property ossEndPoint to type QString");
    return value.value<QString>();
}

QString HxKernelReplica::ossAccessId() const
{
    const QVariant value = propAsVariant(HxKernelInterface::ossAccessId);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property ossAccessId to type QString");
    return value.value<QString>();
}

QString HxKernelReplica::ossBucketName() const
{
    const QVariant value = propAsVariant(HxKernelInterface::ossBucketName);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property ossBucketName to type QString");
    return value.value<QString>();
}

QString HxKernelReplica::ossAccessSecret() const
{
    const QVariant value = propAsVariant(HxKernelInterface::ossAccessSecret);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property ossAccessSecret to type QString");
    return value.value<QString>();
}

QString HxKernelReplica::ossDomainName() const
{
    const QVariant value = propAsVariant(HxKernelInterface::ossDomainName);
    if (!value.canConvert<QString>())
        qCWarning(lcKernelReplica, "cannot convert the property ossDomainName to type QString");
    return value.value<QString>();
}

QStringList HxKernelReplica::passwordList() const
{
    const QVariant value = propAsVariant(HxKernelInterface::passwordList);
    if (!value.canConvert<QStringList>())
        qCWarning(lcKernelReplica, "cannot convert the property passwordList to type QStringList");
    return value.value<QStringList>();
}

// A value that cannot be converted reads as 0, not as the -1 with which the adaptor's private
// class starts this field.
int HxKernelReplica::desktopShareHwnd() const
{
    const QVariant value = propAsVariant(HxKernelInterface::desktopShareHwnd);
    if (!value.canConvert<int>())
        qCWarning(lcKernelReplica, "cannot convert the property desktopShareHwnd to type int");
    return value.value<int>();
}

bool HxKernelReplica::hasNewVersion() const
{
    const QVariant value = propAsVariant(HxKernelInterface::hasNewVersion);
    if (!value.canConvert<bool>())
        qCWarning(lcKernelReplica, "cannot convert the property hasNewVersion to type bool");
    return value.value<bool>();
}

// The pattern of the setters below: the write goes to the source and the local cache is left
// alone, so username() read straight afterwards can still give the old value. The index is looked
// up once per process; the text must match the property's name exactly, as indexOfProperty() gives
// -1 for an unknown one.
void HxKernelReplica::setUsername(const QString &username)
{
    static const int index = staticMetaObject.indexOfProperty("username");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(username)});
}

void HxKernelReplica::setPassword(const QString &password)
{
    static const int index = staticMetaObject.indexOfProperty("password");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(password)});
}

void HxKernelReplica::setRoomid(const QString &roomid)
{
    static const int index = staticMetaObject.indexOfProperty("roomid");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(roomid)});
}

void HxKernelReplica::setUserid(const QString &userid)
{
    static const int index = staticMetaObject.indexOfProperty("userid");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(userid)});
}

void HxKernelReplica::setAccessToken(const QString &accessToken)
{
    static const int index = staticMetaObject.indexOfProperty("accessToken");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(accessToken)});
}

void HxKernelReplica::setMqttHost(const QString &mqttHost)
{
    static const int index = staticMetaObject.indexOfProperty("mqttHost");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(mqttHost)});
}

void HxKernelReplica::setMqttPort(const QString &mqttPort)
{
    static const int index = staticMetaObject.indexOfProperty("mqttPort");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(mqttPort)});
}

void HxKernelReplica::setOssEndPoint(const QString &ossEndPoint)
{
    static const int index = staticMetaObject.indexOfProperty("ossEndPoint");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(ossEndPoint)});
}

void HxKernelReplica::setOssAccessId(const QString &ossAccessId)
{
    static const int index = staticMetaObject.indexOfProperty("ossAccessId");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(ossAccessId)});
}

void HxKernelReplica::setOssBucketName(const QString &ossBucketName)
{
    static const int index = staticMetaObject.indexOfProperty("ossBucketName");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(ossBucketName)});
}

void HxKernelReplica::setOssAccessSecret(const QString &ossAccessSecret)
{
    static const int index = staticMetaObject.indexOfProperty("ossAccessSecret");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(ossAccessSecret)});
}

void HxKernelReplica::setOssDomainName(const QString &ossDomainName)
{
    static const int index = staticMetaObject.indexOfProperty("ossDomainName");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(ossDomainName)});
}

void HxKernelReplica::setDesktopShareHwnd(int desktopShareHwnd)
{
    static const int index = staticMetaObject.indexOfProperty("desktopShareHwnd");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(desktopShareHwnd)});
}

void HxKernelReplica::setHasNewVersion(bool hasNewVersion)
{
    static const int index = staticMetaObject.indexOfProperty("hasNewVersion");
    send(QMetaObject::WriteProperty, index, {QVariant::fromValue(hasNewVersion)});
}

void HxKernelReplica::quit()
{
    // Never crosses processes: the core is ended from here.
    MvScheduler::quit(QStringLiteral("/"));
}

// The bootstrap of a route process.

#include "hxlessoninforeplica.h"
#include "hxliveconfigreplica.h"
#include "hxnodechannel.h"
#include "hxplayerinterfaces_p.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

constexpr int KernelWaitMs = 1000;
// Applies to each optional replica in turn: with flags 0x03 and neither source answering, the
// waits add up to 2 * 500 = 1000 ms on top of the kernel's.
constexpr int OptionalWaitMs = 500;

// Set only at the end of a successful bootstrap, so a failed one may be tried again. Once it is
// set, later calls return true without looking at their flags.
bool s_bootstrapped = false;

// The URL is the argument after the first one that starts with "--host-url". If that option comes
// last, value() past the end yields an empty string and so an empty URL, which bootstrap() treats
// as a failure, just like a missing option.
QUrl nodeUrl(const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1String("--host-url")))
            return QUrl(arguments.value(i + 1), QUrl::TolerantMode);
    }
    return {};
}

// Replicas take no QObject parent from their node. The owner, a child of the
// application object, deletes them before the node they are bound to, so
// none outlives its node and none is left at exit.
class HxReplicaOwner : public QObject
{
public:
    HxReplicaOwner() : QObject(QCoreApplication::instance()) { }
    ~HxReplicaOwner() override
    {
        // Runs before ~QObject() deletes the children, of which the node is one; that puts the
        // replicas first. A replica already deleted elsewhere has become null in its QPointer, and
        // deleting null does nothing.
        for (const QPointer<QObject> &replica : qAsConst(replicas))
            delete replica.data();
    }
    QList<QPointer<QObject>> replicas;
};

// Makes one optional replica if its bit is set and a maker exists, and otherwise only logs. A
// source that does not answer in time is no failure: the replica stays with the owner and can
// become ready later.
void acquire(HxReplicaOwner *owner, QRemoteObjectNode *node, int flags, int bit, const char *name,
             QRemoteObjectReplica *(*make)(QRemoteObjectNode *))
{
    if (!(flags & bit) || !make) {
        qCInfo(lcKernelReplica, "skip %s replica.", name);
        return;
    }
    QRemoteObjectReplica *replica = make(node);
    owner->replicas.append(replica);
    qCInfo(lcKernelReplica, "%s acquire okay.", name);
    if (replica->waitForSource(OptionalWaitMs))
        qCInfo(lcKernelReplica, "%s ready.", name);
}

// Wraps a constructor in a plain function of the type that acquire() takes, because the address of
// a constructor cannot be taken.
template<typename Replica> QRemoteObjectReplica *make(QRemoteObjectNode *node)
{
    return new Replica(node);
}

} // namespace

bool HxKernelReplica::initializeReplica(int flags)
{
    return HxKernelReplicaPrivate::bootstrap(flags, MvScheduler::lastArguments());
}

bool HxKernelReplicaPrivate::bootstrap(int flags, const QStringList &arguments)
{
    if (s_bootstrapped)
        return true;
    const QUrl url = nodeUrl(arguments);
    if (url.isEmpty())
        return false;
    // From here the owner holds what is made, so each failure below needs one delete for the node
    // and the replicas together.
    auto *owner = new HxReplicaOwner;
    auto *node = new QRemoteObjectNode(owner);
    if (!HxNodeChannel::connect(node, url)) {
        delete owner;
        return false;
    }
    auto *kernel = new HxKernelReplica(node);
    owner->replicas.append(kernel);
    if (!kernel->waitForSource(KernelWaitMs)) {
        qCCritical(lcKernelReplica, "initialize failed.");
        // Nothing may find a replica bound to a node that is gone.
        delete owner;
        return false;
    }
    // Each bit asks for one replica: flags 0x12 acquires LiveConfig (0x02) and AudioPlayer (0x10)
    // and skips the other three. No result is checked, so the bootstrap succeeds whatever happens
    // to them.
    acquire(owner, node, flags, 0x01, "LessonInfo", make<HxLessonInfoReplica>);
    acquire(owner, node, flags, 0x02, "LiveConfig", make<HxLiveConfigReplica>);
    acquire(owner, node, flags, 0x10, "AudioPlayer", hxMakeAudioPlayerReplica);
    acquire(owner, node, flags, 0x20, "FieldEffect", hxMakeFieldEffectReplica);
    acquire(owner, node, flags, 0x40, "VideoPlayer", hxMakeVideoPlayerReplica);
    // Held by a QPointer, so it turns null by itself when the owner deletes the node.
    kernel->d_func()->node = node;
    qCInfo(lcKernelReplica, "initialized.");
    s_bootstrapped = true;
    return true;
}
