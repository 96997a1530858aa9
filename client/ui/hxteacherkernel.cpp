/*
 * Drives the teacher client's session: sign-in, service configuration, room and ban status,
 * starting and ending a lesson, and restart or quit. A successful sign-in requests the
 * configuration and the user record, then publishes the credentials to HxKernelReplica; the room
 * and ban status are requested once the user record has arrived. The configuration goes into the
 * MQTT and storage services and the replica, which is also the fallback when the request fails.
 * Two single-shot timers bound the waits for sign-in and for a lost MQTT connection. Lesson state
 * is shared through HxLiveConfigReplica, whose activePush flag decides whether there is a lesson
 * to end.
 */
#include "hxteacherkernel.h"
#include "hxteacherkernel_p.h"

#include "hxactiveuser.h"
#include "hxclouddisk.h"
#include "hxdesktopshare.h"
#include "hxhistorypassword.h"
#include "hxkernelreplica.h"
#include "hxliveconfig.h"
#include "hxliveconfigreplica.h"
#include "hxoperation.h"
#include "hxreadyinfo.h"
#include "hxdumpfilemanager.h"
#include "hxservertopic.h"

#include <hxmqttservice.h>
#include <hxossservice.h>
#include <hxsharedbus.h>
#include <hxwebreply.h>
#include <hxwebservice.h>
#include <mvstandardpaths.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWindow>

Q_LOGGING_CATEGORY(lcTeacherKernel, "Hx.TeacherKernel")
Q_DECLARE_LOGGING_CATEGORY(lcLiveConfig)

namespace {

// The kernel constructed last; cleared by its own destructor.
HxTeacherKernel *s_instance = nullptr;

const char LauncherProgram[] = "ruZuzevide.exe";
// Hands the password to a started process through its environment, which keeps it out of the
// argument list.
const char StartPasswordVariable[] = "HX_START_PASSWORD";

// valueToKey() returns null for a value the enum does not name; an empty string takes its place so
// the result can go straight into a log stream.
template<typename Enum> const char *keyOf(Enum value)
{
    const char *key = QMetaEnum::fromType<Enum>().valueToKey(value);
    return key ? key : "";
}

} // namespace

// Both intervals are copied into timers by the constructor, so a change affects only kernels
// created afterwards.
int HxTeacherKernelPrivate::signInGuardMs = 60000;
int HxTeacherKernelPrivate::networkWatchdogMs = 60000;
// Empty means restartClient() starts the executable that is running now.
QString HxTeacherKernelPrivate::clientProgram;

HxTeacherKernelPrivate::HxTeacherKernelPrivate(HxTeacherKernel *owner)
    : owner(owner)
{
}

// The name has to come out the same on every run, or the stored id would not be found again. Hence
// the fixed seed 0 for qHash, and a digest of the UTF-8 bytes, which also keeps characters of the
// user name out of the file name.
QString HxTeacherKernelPrivate::clientIdFileName(const QString &username)
{
    const QByteArray digest = QCryptographicHash::hash(username.toUtf8(), QCryptographicHash::Sha1);
    return QString::number(uint(qHash(digest, 0))) + QStringLiteral(".userid");
}

// Gives a user the same id on each sign-in from this machine, for as long as the file in the temp
// folder exists. If the file can be neither read nor written, the new id is still returned but not
// kept, so the next call makes another.
QString HxTeacherKernelPrivate::readOrCreateClientId(const QString &username)
{
    const QString path = MvStandardPaths::tempPath(clientIdFileName(username));
    const QString fresh = QUuid::createUuid().toString();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QString id = QString::fromLatin1(file.readAll());
        qCInfo(lcTeacherKernel) << "Read UserId:" << id;
        return id;
    }
    if (file.open(QIODevice::WriteOnly)) {
        file.write(fresh.toLatin1());
        qCInfo(lcTeacherKernel) << "Write UserId:" << fresh;
        return fresh;
    }
    qCInfo(lcTeacherKernel) << "Failed UserId:" << path;
    return fresh;
}

// Numbers come from the server, so only 0 to 4 are cast; 5 or -1 becomes Unknown instead of an
// enum value without a name.
HxTeacherKernel::RoomStatus HxTeacherKernelPrivate::toRoomStatus(int value)
{
    return value >= 0 && value <= 4 ? HxTeacherKernel::RoomStatus(value) : HxTeacherKernel::Unknown;
}

// Picks the text to show. 401 has its own wording whatever the server said, and other 4xx and 5xx
// codes show the server's text: 503 with "busy" gives "busy". Codes outside that range show their
// text if there is one, so the guard timer's 900 with no text ends at the network message.
QString HxTeacherKernelPrivate::signInErrorText(int statusCode, const QString &text)
{
    if (statusCode == 401)
        return HxTeacherKernel::tr("Pelease type the correct password");
    if (statusCode >= 400 && statusCode <= 599)
        return text;
    if (!text.isEmpty())
        return text;
    return HxTeacherKernel::tr("Network is unstable, please try again later.");
}

QProcessEnvironment HxTeacherKernelPrivate::environmentWithPassword(const QString &password)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This process may itself have been started with the variable set. Removing it first means an
    // empty password leaves the child without one, rather than with the previous user's.
    environment.remove(QLatin1String(StartPasswordVariable));
    if (!password.isEmpty())
        environment.insert(QLatin1String(StartPasswordVariable), password);
    return environment;
}

bool HxTeacherKernelPrivate::startDetached(const QString &program, const QStringList &arguments,
                                           const QString &password)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(MvStandardPaths::rootPath());
    process.setProcessEnvironment(environmentWithPassword(password));
    // The detached process does not depend on the local QProcess object, which is destroyed on
    // return.
    const bool started = process.startDetached();
    if (!started)
        qCWarning(lcTeacherKernel, "cannot start %s", qPrintable(program));
    return started;
}

// Announces a change twice: to this process by signal, then to the others over the shared bus. The
// array is indexed by the enum value, so its order must follow Unsigned, Signing, SignedIn counted
// from 0; a new status needs an entry here. The leading 2 is the code Qt's SIGNAL() macro puts
// before a signature.
void HxTeacherKernelPrivate::setStatus(HxTeacherKernel::Status value)
{
    if (status == value)
        return;
    status = value;
    Q_EMIT owner->statusChanged();
    static const char *const notifications[] = {"2unsignedStatus()", "2signingStatus()", "2signedInStatus()"};
    HxSharedBus::notify(notifications[value]);
}

// Only records what the server reported, by reply or by MQTT, and sends nothing back. Changes
// requested here go through updateRoomStatus().
void HxTeacherKernelPrivate::setRoomStatus(HxTeacherKernel::RoomStatus value)
{
    if (roomStatus == value)
        return;
    roomStatus = value;
    Q_EMIT owner->roomStatusChanged();
}

void HxTeacherKernelPrivate::onSignInFinished(int statusCode, const QString &text)
{
    // The answer has come, so the guard must not fire later.
    signInGuard->stop();
    if (statusCode != 200) {
        failSignIn(statusCode, text);
        return;
    }
    setStatus(HxTeacherKernel::SignedIn);
    owner->setErrorString(QString());
    requestConfig();
    requestUser();
    // The token goes last: a non-empty one makes the core start the ready
    // and live-core processes, which then find everything else in place.
    HxKernelReplica *kernel = HxKernelReplica::instance();
    if (!kernel)
        return;
    kernel->setUsername(username);
    kernel->setPassword(password);
    kernel->setUserid(HxWebService::instance()->userid());
    kernel->setAccessToken(HxWebService::instance()->accessToken());
}

// Ends a sign-in that was refused, timed out or had empty credentials. Going back to Unsigned is
// what lets signIn() be called again, as it ignores calls in any other status.
void HxTeacherKernelPrivate::failSignIn(int statusCode, const QString &text)
{
    signInGuard->stop();
    setStatus(HxTeacherKernel::Unsigned);
    owner->setErrorString(signInErrorText(statusCode, text));
}

// Asks the server first and falls back to the values in the replica, both when no request could be
// made and when the reply is not 200. The kernel is the connection's context object, so a reply
// arriving after its destruction does not run the lambda.
void HxTeacherKernelPrivate::requestConfig()
{
    HxWebReply *reply = HxWebService::instance()->httpGet(QStringLiteral("api/v1/get_config"));
    if (!reply) {
        applyReplicaConfig();
        return;
    }
    QObject::connect(reply, &HxWebReply::finished, owner, [this](int statusCode, const QJsonValue &data) {
        if (statusCode == 200) {
            applyConfig(data.toObject());
        } else {
            applyReplicaConfig();
            qCDebug(lcTeacherKernel, "http get config failed.");
        }
    });
}

// Fills this process's services, then copies the same values to the replica, where
// applyReplicaConfig() reads them. A missing key gives an empty string, and a missing port gives
// 0.
void HxTeacherKernelPrivate::applyConfig(const QJsonObject &data)
{
    const QJsonObject mqtt = data.value(QLatin1String("mqtt")).toObject();
    const QJsonObject oss = data.value(QLatin1String("alioss")).toObject();
    const QString host = mqtt.value(QLatin1String("host")).toString();
    const quint16 port = quint16(mqtt.value(QLatin1String("port")).toInt());
    auto text = [&oss](const char *key) { return oss.value(QLatin1String(key)).toString(); };
    HxMqttService::instance()->setHostName(host);
    HxMqttService::instance()->setPort(port);
    HxOssService *storage = HxOssService::instance();
    storage->setEndPoint(text("endPoint"));
    storage->setAccessId(text("accessId"));
    storage->setBucketName(text("bucketName"));
    storage->setAccessSecret(text("accessSecret"));
    // The "host" inside "alioss" is the storage domain name; the MQTT host has the same key in its
    // own object.
    storage->setDomainName(text("host"));
    if (HxKernelReplica *kernel = HxKernelReplica::instance()) {
        kernel->setMqttHost(host);
        // The replica holds the port as text, so 1883 is stored as "1883" and applyReplicaConfig()
        // parses it back.
        kernel->setMqttPort(QString::number(port));
        kernel->setOssEndPoint(text("endPoint"));
        kernel->setOssAccessId(text("accessId"));
        kernel->setOssBucketName(text("bucketName"));
        kernel->setOssAccessSecret(text("accessSecret"));
        kernel->setOssDomainName(text("host"));
    }
    // Comes after the setters, so a slot on webDatasDoneChanged finds the services already filled.
    setWebDatasDone();
    qCDebug(lcTeacherKernel, "http get config success.");
}

void HxTeacherKernelPrivate::applyReplicaConfig()
{
    HxKernelReplica *kernel = HxKernelReplica::instance();
    if (!kernel)
        return;
    HxMqttService::instance()->setHostName(kernel->mqttHost());
    HxMqttService::instance()->setPort(quint16(kernel->mqttPort().toUInt()));
    HxOssService *storage = HxOssService::instance();
    storage->setEndPoint(kernel->ossEndPoint());
    storage->setAccessId(kernel->ossAccessId());
    storage->setBucketName(kernel->ossBucketName());
    storage->setAccessSecret(kernel->ossAccessSecret());
    storage->setDomainName(kernel->ossDomainName());
}

// Emits on each call, even if the flag was already true, so a repeated configuration is announced
// again.
void HxTeacherKernelPrivate::setWebDatasDone()
{
    webDatasDone = true;
    Q_EMIT owner->webDatasDoneChanged();
}

// Loads the user record before announcing it on the bus, then asks for the room and ban status. If
// the record cannot be fetched, those two requests are not made and both states keep their current
// values.
void HxTeacherKernelPrivate::requestUser()
{
    HxWebService *web = HxWebService::instance();
    HxWebReply *reply = web->httpGet(QStringLiteral("api/v1/users/") + web->userid());
    if (!reply)
        return;
    QObject::connect(reply, &HxWebReply::finished, owner, [this](int statusCode, const QJsonValue &data) {
        if (statusCode != 200)
            return;
        activeUser->loadFromJson(data.toObject());
        HxSharedBus::notify("2userInfoUpdated()");
        readRoomStatus();
        readBannedStatus();
    });
}

void HxTeacherKernelPrivate::readRoomStatus()
{
    HxWebReply *reply = HxWebService::instance()->httpGet(QStringLiteral("api/v1/room_status"));
    if (!reply)
        return;
    QObject::connect(reply, &HxWebReply::finished, owner, [this](int statusCode, const QJsonValue &data) {
        if (statusCode != 200)
            return;
        // A reply without a numeric "status" reads as 0, which toRoomStatus() accepts as the first
        // room status, not as Unknown.
        setRoomStatus(toRoomStatus(data.toObject().value(QLatin1String("status")).toInt()));
        qCInfo(lcTeacherKernel) << "Read New Room Status:" << keyOf(roomStatus);
    });
}

void HxTeacherKernelPrivate::readBannedStatus()
{
    HxWebReply *reply = HxWebService::instance()->httpGet(QStringLiteral("api/v1/banned_status"));
    if (!reply)
        return;
    QObject::connect(reply, &HxWebReply::finished, owner, [this](int statusCode, const QJsonValue &data) {
        if (statusCode != 200)
            return;
        // The default of -1 keeps a missing or non-numeric field from reading as 0, which would
        // mean Unbanned. Anything but 0 or 1 leaves the current state alone.
        const int banned = data.toObject().value(QLatin1String("is_banned")).toInt(-1);
        if (banned == 0 || banned == 1) {
            const auto value = banned == 0 ? HxTeacherKernel::Unbanned : HxTeacherKernel::Banned;
            // Sets the field directly, because setBannedStatus() would send the value just read
            // back to the server.
            if (bannedStatus != value) {
                bannedStatus = value;
                Q_EMIT owner->bannedStatusChanged();
            }
        }
        qCInfo(lcTeacherKernel) << "Read New Banned Status:" << keyOf(bannedStatus);
    });
}

// Requests a status from the server without touching the local roomStatus, which changes when the
// server reports it. Starting a class has its own endpoint and an empty body; the other statuses
// go to room_status_down with their number.
void HxTeacherKernelPrivate::updateRoomStatus(int status)
{
    HxWebService *web = HxWebService::instance();
    if (status == HxTeacherKernel::StartClass) {
        HxWebReply *reply = web->httpPut(QStringLiteral("api/v1/room_status_online"), QJsonObject());
        if (reply)
            QObject::connect(reply, &HxWebReply::finished, owner, [](int statusCode, const QJsonValue &) {
                if (statusCode != 200)
                    qCDebug(lcTeacherKernel)
                        << "http get room_status_online failed,error code:" << statusCode;
            });
        return;
    }
    // A status the room already has is not sent again. Dismissed is the exception: it goes out
    // even if the room already counts as dismissed.
    if (status == roomStatus && roomStatus != HxTeacherKernel::Dismissed)
        return;
    HxWebReply *reply = web->httpPut(QStringLiteral("api/v1/room_status_down"),
                                     QJsonObject {{QStringLiteral("status"), status}});
    if (reply)
        QObject::connect(reply, &HxWebReply::finished, owner, [](int statusCode, const QJsonValue &) {
            if (statusCode != 200)
                qCDebug(lcTeacherKernel) << "http get room_status_down failed,error code:" << statusCode;
        });
}

// Dismisses only while a push is active, so quitting or restarting outside a lesson leaves the
// room status as it is.
void HxTeacherKernelPrivate::endLesson()
{
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    if (live && live->activePush())
        owner->dismiss();
}

// Ends the lesson, starts the new client, and only then asks the running one to quit, one second
// later, so the two overlap briefly. The timer is bound to the replica and lapses if that is
// destroyed first.
void HxTeacherKernelPrivate::restartClient(const QStringList &arguments, const QString &password)
{
    endLesson();
    startDetached(clientProgram.isEmpty() ? QCoreApplication::applicationFilePath() : clientProgram,
                  arguments, password);
    if (HxKernelReplica *kernel = HxKernelReplica::instance())
        QTimer::singleShot(1000, kernel, &HxKernelReplica::quit);
}

HxTeacherKernel::HxTeacherKernel(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxTeacherKernelPrivate(this))
{
    Q_D(HxTeacherKernel);
    // Set before the members are created, so instance() already works inside their constructors.
    s_instance = this;
    connect(HxWebService::instance(), &HxWebService::signInFinished, this,
            [d](int statusCode, const QString &text) { d->onSignInFinished(statusCode, text); });
    d->readyInfo = new HxReadyInfo(this);
    d->cloudDisk = new HxCloudDisk(this);
    d->operation = new HxOperation(this);
    d->historyPassword = new HxHistoryPassword(this);
    d->desktopShare = new HxDesktopShare(this);
    d->activeUser = new HxActiveUser(this);
    d->liveConfig = new HxLiveConfig(this);
    // Crash dumps go up under the room they belong to; the manager itself
    // waits for the signed-in user's record on the shared bus.
    auto *dumps = new HxDumpFileManager(this);
    HxReadyInfo *info = d->readyInfo;
    connect(info, &HxReadyInfo::roomIdChanged, dumps, [info, dumps] { dumps->setRoomId(info->roomId()); });
    HxMqttService::instance()->attach(this);

    // Reports a lost network only after the connection has stayed down for the whole interval.
    // Each disconnect starts the count anew and a connect cancels it: with 60000 ms, a drop at 0 s
    // and another at 40 s, the signal comes at 100 s unless the connection returns.
    d->networkWatchdog = new QTimer(this);
    d->networkWatchdog->setInterval(HxTeacherKernelPrivate::networkWatchdogMs);
    d->networkWatchdog->setSingleShot(true);
    connect(d->networkWatchdog, &QTimer::timeout, this, &HxTeacherKernel::networkDisconnected);
    connect(HxMqttService::instance(), &HxMqttService::disconnected, d->networkWatchdog,
            QOverload<>::of(&QTimer::start));
    connect(HxMqttService::instance(), &HxMqttService::connected, d->networkWatchdog, &QTimer::stop);
    // A quitViaNetworkError on the bus starts the same countdown, so it too is cancelled by a
    // reconnect. The leading 2 and 1 are the codes of Qt's SIGNAL() and SLOT() macros.
    HxSharedBus::attach("2quitViaNetworkError()", d->networkWatchdog, "1start()");

    d->signInGuard = new QTimer(this);
    d->signInGuard->setInterval(HxTeacherKernelPrivate::signInGuardMs);
    d->signInGuard->setSingleShot(true);
    // Covers a sign-in that never gets an answer. The 900 lies outside the HTTP error range, so
    // signInErrorText() gives the network message.
    connect(d->signInGuard, &QTimer::timeout, this, [d] {
        if (d->status == Signing)
            d->failSignIn(900, QString());
    });

    // The push flag is shared, so it may be cleared elsewhere; the server is then told through
    // dismiss() that the class is over.
    if (HxLiveConfigReplica *live = HxLiveConfigReplica::instance())
        connect(live, &HxLiveConfigReplica::activePushChanged, this, [this, live] {
            if (!live->activePush())
                dismiss();
        });
}

HxTeacherKernel::~HxTeacherKernel()
{
    // A newer kernel may have replaced the pointer, and destroying the older one must not clear
    // it.
    if (s_instance == this)
        s_instance = nullptr;
}

HxTeacherKernel *HxTeacherKernel::instance()
{
    return s_instance;
}

HxTeacherKernel::Status HxTeacherKernel::status() const
{
    return d_func()->status;
}

QString HxTeacherKernel::errorString() const
{
    return d_func()->errorString;
}

void HxTeacherKernel::setErrorString(const QString &text)
{
    Q_D(HxTeacherKernel);
    if (d->errorString == text)
        return;
    d->errorString = text;
    Q_EMIT errorStringChanged();
}

HxTeacherKernel::RoomStatus HxTeacherKernel::roomStatus() const
{
    return d_func()->roomStatus;
}

HxTeacherKernel::BannedStatus HxTeacherKernel::bannedStatus() const
{
    return d_func()->bannedStatus;
}

// For a change made by the user: it takes effect locally at once and is then sent to the server.
// The reply is not looked at, so a failed request does not undo the local state.
void HxTeacherKernel::setBannedStatus(BannedStatus status)
{
    Q_D(HxTeacherKernel);
    if (d->bannedStatus == status)
        return;
    d->bannedStatus = status;
    Q_EMIT bannedStatusChanged();
    HxWebService::instance()->httpPut(QStringLiteral("api/v1/banned_status"),
                                      QJsonObject {{QStringLiteral("is_banned"), status == Banned ? 1 : 0}});
}

HxTeacherKernel::QuitStatus HxTeacherKernel::quitStatus() const
{
    return d_func()->quitStatus;
}

// Moving to Quited also quits the client, after the signal, so slots connected directly run first.
// Setting Quited a second time returns early and does not quit again.
void HxTeacherKernel::setQuitStatus(QuitStatus status)
{
    Q_D(HxTeacherKernel);
    if (d->quitStatus == status)
        return;
    d->quitStatus = status;
    Q_EMIT quitStatusChanged();
    if (status == Quited)
        quit();
}

HxReadyInfo *HxTeacherKernel::readyInfo() const
{
    return d_func()->readyInfo;
}

HxCloudDisk *HxTeacherKernel::cloudDisk() const
{
    return d_func()->cloudDisk;
}

HxOperation *HxTeacherKernel::operation() const
{
    return d_func()->operation;
}

HxHistoryPassword *HxTeacherKernel::historyPassword() const
{
    return d_func()->historyPassword;
}

HxDesktopShare *HxTeacherKernel::desktopShare() const
{
    return d_func()->desktopShare;
}

HxLiveConfig *HxTeacherKernel::liveConfig() const
{
    return d_func()->liveConfig;
}

HxActiveUser *HxTeacherKernel::activeUser() const
{
    return d_func()->activeUser;
}

// Defines a getter and setter pair for a bool. The getter's name is also used as the field name in
// HxTeacherKernelPrivate, so the field must be spelled the same. The setter stores before it
// emits, and setting the same value emits nothing.
#define HX_KERNEL_FLAG(getter, setter, signal)                                                               \
    bool HxTeacherKernel::getter() const                                                                     \
    {                                                                                                        \
        return d_func()->getter;                                                                             \
    }                                                                                                        \
    void HxTeacherKernel::setter(bool value)                                                                 \
    {                                                                                                        \
        Q_D(HxTeacherKernel);                                                                                \
        if (d->getter == value)                                                                              \
            return;                                                                                          \
        d->getter = value;                                                                                   \
        Q_EMIT signal();                                                                                     \
    }

HX_KERNEL_FLAG(streamWindowVisible, setStreamWindowVisible, streamWindowVisibleChanged)
HX_KERNEL_FLAG(cloudDiskWindowVisible, setCloudDiskWindowVisible, cloudDiskWindowVisibleChanged)
HX_KERNEL_FLAG(deviceDetectWindowVisible, setDeviceDetectWindowVisible, deviceDetectWindowVisibleChanged)

bool HxTeacherKernel::webDatasDone() const
{
    return d_func()->webDatasDone;
}

QStringList HxTeacherKernel::paths() const
{
    return {QStringLiteral("live/room_status_update")};
}

// Follows room status changes pushed by the server. The topic check matters because messages are
// routed by path alone, and without it a message on the room's chat topic could change the status.
void HxTeacherKernel::onMessage(const QString &path, const QJsonObject &data)
{
    if (data.isEmpty() || path != QLatin1String("live/room_status_update") || !hxFromServerTopic())
        return;
    d_func()->setRoomStatus(
        HxTeacherKernelPrivate::toRoomStatus(data.value(QLatin1String("status")).toInt()));
}

bool HxTeacherKernel::isDebugEnabled() const
{
    return false;
}

// Works only from Unsigned, so a second call during a running sign-in does nothing. The
// credentials are kept because onSignInFinished() hands them to the replica after success.
void HxTeacherKernel::signIn(const QString &username, const QString &password)
{
    Q_D(HxTeacherKernel);
    if (d->status != Unsigned)
        return;
    // The id has to be in the web service before the request is made, since it is read from there
    // again after sign-in.
    HxWebService::instance()->setUserid(HxTeacherKernelPrivate::readOrCreateClientId(username));
    d->setStatus(Signing);
    d->username = username;
    d->password = password;
    // The web service drops empty credentials without a word; say so at
    // once instead of staying in Signing.
    if (username.isEmpty() || password.isEmpty()) {
        // Reported as 401, so the user sees the wrong-password text. The status has already been
        // Signing for a moment, and listeners see it return to Unsigned.
        d->failSignIn(401, QString());
        return;
    }
    d->signInGuard->start();
    HxWebService::instance()->signIn(username, password);
}

// Stops the push first, then asks the server to mark the room dismissed. Without the live replica
// neither happens.
void HxTeacherKernel::dismiss()
{
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    if (!live)
        return;
    live->setActivePush(false);
    d_func()->updateRoomStatus(Dismissed);
}

void HxTeacherKernel::startClass()
{
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    // An active push means the class is already running; starting again would repeat the request
    // to go online.
    if (!live || live->activePush())
        return;
    live->setActivePush(true);
    d_func()->updateRoomStatus(StartClass);
}

// Passes the user name as an argument and the password through the environment. Without a replica
// both are empty, and the launcher then gets no password variable at all.
void HxTeacherKernel::startLauncher()
{
    HxKernelReplica *kernel = HxKernelReplica::instance();
    const QString username = kernel ? kernel->username() : QString();
    const QString password = kernel ? kernel->password() : QString();
    HxTeacherKernelPrivate::startDetached(
        MvStandardPaths::rootPath(QLatin1String(LauncherProgram)),
        {QStringLiteral("--hasNewVersion"), QStringLiteral("1"), QStringLiteral("--username"), username},
        password);
}

void HxTeacherKernel::showLiveWindow()
{
    Q_EMIT liveWindowRequested();
}

void HxTeacherKernel::quitViaNetworkError()
{
    Q_EMIT networkDisconnected();
}

void HxTeacherKernel::activateWindow(QWindow *window)
{
    if (!window)
        return;
    // A hidden window is shown before its state is checked, and a minimized one is restored before
    // activation is requested, since focus is of no use to a window the user cannot see.
    if (!window->isVisible())
        window->show();
    if (window->windowState() & Qt::WindowMinimized)
        window->showNormal();
    window->requestActivate();
}

void HxTeacherKernel::centerWindow(QWindow *window)
{
    // A window without a screen has no area to measure against and keeps its position.
    if (!window || !window->screen())
        return;
    const QRect available = window->screen()->availableGeometry();
    const QRect geometry = window->geometry();
    window->setPosition(available.width() / 2 - geometry.width() / 2,
                        available.height() / 2 - geometry.height() / 2);
}

void HxTeacherKernel::switchUser()
{
    if (HxLiveConfigReplica *live = HxLiveConfigReplica::instance())
        qCDebug(lcTeacherKernel) << "HxTeacherKernel::switchUser"
                                 << "active push is " << live->activePush();
    // No user name and an empty password: the new client starts without credentials, even if this
    // one was given a password in its environment.
    d_func()->restartClient({}, QString());
}

// Restarts with the current user's name and password, so the new client is given what it needs to
// sign in. switchUser() passes neither.
void HxTeacherKernel::switchUserWithLogin()
{
    HxKernelReplica *kernel = HxKernelReplica::instance();
    d_func()->restartClient({QStringLiteral("--username"), kernel ? kernel->username() : QString()},
                            kernel ? kernel->password() : QString());
}

void HxTeacherKernel::takeRest(int minutes)
{
    d_func()->liveConfig->takeRest(minutes);
}

void HxTeacherKernel::cancelRest()
{
    d_func()->liveConfig->cancelRest();
}

// The lesson is ended before the replica is told to quit, while there is still a client running to
// make the request. Without a replica only the lesson ends.
void HxTeacherKernel::quit()
{
    d_func()->endLesson();
    if (HxKernelReplica *kernel = HxKernelReplica::instance())
        kernel->quit();
}

void HxTeacherKernel::openLocalDir()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(MvStandardPaths::dataPath()));
}

// Enters SignedIn directly, for a process that does not call signIn() itself. It requests the
// configuration and the user record like a finished sign-in, but leaves the user name, password
// and token in the replica as they are.
void HxTeacherKernel::startup()
{
    Q_D(HxTeacherKernel);
    d->setStatus(SignedIn);
    setErrorString(QString());
    d->requestConfig();
    d->requestUser();
}
