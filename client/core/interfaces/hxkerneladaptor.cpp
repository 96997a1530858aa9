/*
 * Brings up the core's node: it gathers credentials from the arguments, the start password and
 * files, opens a host under a random local URL and publishes the kernel, lesson info, live config
 * and player sources on it. initializeAdaptor is the entry point and must succeed before call()
 * can start a route, since the URL passed to the route is the host's. The setters keep the shared
 * values; setRoomid also writes the credential files and setAccessToken starts the lesson's
 * processes, so username and password have to be set before the room id. Destroying the adaptor
 * withdraws the sources again.
 */
#include "hxkerneladaptor.h"
#include "hxkerneladaptor_p.h"

#include "hxlessoninfoadaptor.h"
#include "hxliveconfigadaptor.h"
#include "hxnodechannel.h"
#include "hxplayerinterfaces_p.h"
#include "hxstartpassword.h"

#include <hxencoder.h>
#include <mvscheduler.h>
#include <mvstandardpaths.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QRemoteObjectHost>
#include <QUuid>

#include <utility>

Q_LOGGING_CATEGORY(lcKernelAdaptor, "Hx.KernelAdaptor")

namespace {

constexpr int HostAttempts = 10;
// Written and parsed with the same format; it has no comma, so a history entry still splits at its
// commas into room id, password and time.
const char TimeFormat[] = "yyyy-MM-dd hh:mm:ss";

HxKernelAdaptor *s_instance = nullptr;
// Set once hosting has succeeded; a failed attempt leaves it false, so initializeAdaptor can be
// tried again.
bool s_initialized = false;

bool isOption(const QString &argument, const char *name)
{
    // Matches the whole argument, ignoring case; an option's value is the argument after it.
    return argument.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isLink(const QString &argument)
{
    return argument.startsWith(QLatin1String("hxlive://"), Qt::CaseInsensitive);
}

void applyLink(const QString &link, HxKernelAdaptorPrivate::Credentials *credentials)
{
    // With "nickname=Ann%20B&password=123/" after the scheme, the slash is cut and the rest splits
    // into four parts, giving the username "Ann B" and the password "123". The two pairs may come
    // in either order.
    QString text = link.mid(int(qstrlen("hxlive://"))).trimmed();
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[=&]")));
    // Anything but two key and value pairs is ignored whole, before the credentials are touched;
    // an extra = or & inside a value has that effect too.
    if (parts.size() != 4)
        return;
    // An accepted link replaces both values, even one it does not name: clearing first and marking
    // both as given makes the missing one empty instead of left over from an earlier argument.
    credentials->username.clear();
    credentials->password.clear();
    credentials->usernameGiven = credentials->passwordGiven = true;
    for (int i = 0; i < 4; i += 2) {
        const QString key = parts[i].toLower();
        if (key == QLatin1String("nickname"))
            credentials->username = QUrl::fromPercentEncoding(parts[i + 1].toUtf8());
        else if (key == QLatin1String("password"))
            credentials->password = parts[i + 1];
    }
    if (!credentials->username.isEmpty())
        qCInfo(lcKernelAdaptor, "Read username from url.");
    if (!credentials->password.isEmpty())
        qCInfo(lcKernelAdaptor, "Read password from url.");
}

QString makeNodeId()
{
    // Pads the hash to eight hex digits, so 0x1a2b gives "00001a2b". The fresh UUID gives
    // hostSources a new name for each attempt.
    return QStringLiteral("%1").arg(qHash(QUuid::createUuid(), 0), 8, 16, QLatin1Char('0'));
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty. Text mode turns line endings into \n, which the
    // callers split at.
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
}

// Opens the history for writing, readable by its owner alone.
bool openPrivate(QFile &file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

template<typename Source> void enableSource(QRemoteObjectHost *host, Source *source, const char *name)
{
    // A source that fails is only logged; hosting goes on without it.
    if (host->enableRemoting(source))
        qCInfo(lcKernelAdaptor, "%s enableRemoting okay.", name);
    else
        qCCritical(lcKernelAdaptor, "%s enableRemoting failed.", name);
}

template<typename Source> void disableSource(QRemoteObjectHost *host)
{
    if (Source::instance())
        host->disableRemoting(Source::instance());
}

} // namespace

void HxKernelAdaptorPrivate::applyArguments(const QStringList &arguments, Credentials *credentials)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // value() gives an empty string past the end, so an option in last place counts as given
        // but empty.
        const QString value = arguments.value(i + 1);
        if (isLink(argument)) {
            // Arguments are applied in order and a later one wins: a --username after a link
            // replaces the link's nickname.
            applyLink(argument, credentials);
        } else if (isOption(argument, "--username")) {
            credentials->username = value;
            credentials->usernameGiven = true;
            qCInfo(lcKernelAdaptor, "Read username from arguments.");
        } else if (isOption(argument, "--password")) {
            credentials->password = value;
            credentials->passwordGiven = true;
            qCInfo(lcKernelAdaptor, "Read password from arguments.");
        } else if (isOption(argument, "--hasNewVersion")) {
            credentials->hasNewVersion = value == QLatin1String("1");
        }
    }
}

QStringList HxKernelAdaptorPrivate::forwardedArguments(const QStringList &arguments)
{
    QStringList forwarded;
    for (int i = 0; i < arguments.size(); ++i) {
        // With --username Ann --password 123 only --username and Ann are forwarded; links are
        // dropped as well, because they can carry a password.
        if (isOption(arguments[i], "--password"))
            ++i; // and its value
        else if (!isLink(arguments[i]))
            forwarded << arguments[i];
    }
    return forwarded;
}

QStringList HxKernelAdaptorPrivate::loadPasswordHistory(const QString &path, const QDate &today)
{
    if (!QFile::exists(path))
        return {};
    const QStringList lines = QString::fromUtf8(readWhole(path)).split(QLatin1Char('\n'));
    QStringList history;
    QStringList todaysLines;
    bool staleFound = false;
    // Walks from the newest line back. The text ends in a newline, so the last piece of the split
    // is empty and the walk starts at size - 2; an empty file gives one piece and no pass at all.
    for (int i = lines.size() - 2; i >= 0; --i) {
        const QString decoded = hxDecode(lines[i]);
        const QStringList fields = decoded.split(QLatin1Char(','));
        if (fields.size() == 3) {
            const QDateTime written = QDateTime::fromString(fields[2], QLatin1String(TimeFormat));
            // recordPassword appends new entries last, so everything before the first line not
            // from today is older and the walk can stop. With line A from yesterday and B and C
            // from today, history becomes C, B and the file is rewritten as B, C.
            if (!written.isValid() || written.date() != today) {
                staleFound = true;
                break;
            }
        }
        // The caller gets the newest first, while the kept lines stay encoded and in file order
        // for rewriting.
        history << decoded;
        todaysLines.prepend(lines[i]);
    }
    if (staleFound) {
        // Older lines go; today's, already offered to the teacher, stay.
        QFile file(path);
        if (openPrivate(file)) {
            for (const QString &line : qAsConst(todaysLines))
                file.write(line.toUtf8() + '\n');
        }
    }
    return history;
}

void HxKernelAdaptorPrivate::recordPassword(const QString &path, const QString &roomid,
                                            const QString &password, const QDateTime &now)
{
    // The old lines are read before openPrivate empties the file; they would be lost otherwise.
    const QString old = QFile::exists(path) ? QString::fromUtf8(readWhole(path)) : QString();
    QFile file(path);
    if (!openPrivate(file))
        return;
    if (!old.isEmpty()) {
        qCInfo(lcKernelAdaptor, "Write password to cookie.");
        QStringList lines = old.split(QLatin1Char('\n'));
        // Drops the empty piece after the final newline, which would otherwise come back as a
        // blank line.
        lines.removeLast();
        for (const QString &line : qAsConst(lines)) {
            // The line of the same password is replaced by the new one; the
            // password is compared as a field, not searched for as text.
            const QStringList fields = hxDecode(line).split(QLatin1Char(','));
            // With entries for r1,p1 and r2,p2 in the file, recording r3 with p1 leaves r2,p2
            // followed by r3,p1: the newest use of a password is kept, and it stands last.
            if (fields.size() == 3 && fields[1] == password)
                continue;
            file.write(line.toUtf8() + '\n');
        }
    }
    const QString entry
        = roomid + QLatin1Char(',') + password + QLatin1Char(',') + now.toString(QLatin1String(TimeFormat));
    file.write(hxEncode(entry).toUtf8() + '\n');
}

void HxKernelAdaptorPrivate::writeUsername(const QString &path, const QString &username)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    qCInfo(lcKernelAdaptor, "Write username to cookie.");
    // No newline is added, because loadCredentials takes the whole file as the name.
    file.write(username.toUtf8());
}

void HxKernelAdaptorPrivate::loadCredentials()
{
    Credentials credentials;
    // Precedence follows the order of the steps: the arguments come first, a start password
    // replaces theirs, and the username file is used only when no name was found. The fields are
    // written directly, so no change signals are emitted.
    applyArguments(MvScheduler::lastArguments(), &credentials);
    // The flags tell an empty value that was given from none at all; a given empty password clears
    // the field.
    if (credentials.usernameGiven)
        username = credentials.username;
    if (credentials.passwordGiven)
        password = credentials.password;
    hasNewVersion = credentials.hasNewVersion;
    const QString startPassword = HxStartPassword::value();
    if (!startPassword.isEmpty()) {
        password = startPassword;
        qCInfo(lcKernelAdaptor, "Read password from the start environment.");
    }
    if (username.isEmpty()) {
        QFile file(MvStandardPaths::dataPath(QStringLiteral("username.utf8.txt")));
        if (file.open(QIODevice::ReadOnly)) {
            username = QString::fromUtf8(file.readAll());
            qCInfo(lcKernelAdaptor, "Read username from cookie.");
        }
    }
    if (!username.isEmpty())
        qCInfo(lcKernelAdaptor, "pick@username=%s", username.toLocal8Bit().constData());
    // A list already loaded is kept when initialization is retried. An entry is a whole decoded
    // line: room id, password and time.
    if (passwordList.isEmpty())
        passwordList = loadPasswordHistory(MvStandardPaths::dataPath(QStringLiteral("password.utf8.txt")),
                                           QDate::currentDate());
}

bool HxKernelAdaptorPrivate::hostSources()
{
    Q_Q(HxKernelAdaptor);
    host = new QRemoteObjectHost(q);
    for (int attempt = 0; attempt < HostAttempts; ++attempt) {
        const QString id = makeNodeId();
        qDebug() << "HxKernelAdaptor::initializeAdaptor"
                 << " id:" << id;
        const QUrl url(QStringLiteral("local:live.") + id);
        QLocalServer *server = HxNodeChannel::listen(host, url);
        if (!server)
            continue;
        // The kernel source alone decides whether the attempt counts. The others are created after
        // it succeeds, so a retry does not leave a second set behind.
        if (!host->enableRemoting(q)) {
            qCCritical(lcKernelAdaptor, "enableRemoting failed.");
            // Stops listening under this name before the next one is tried.
            delete server;
            continue;
        }
        enableSource(host, new HxLessonInfoAdaptor(q), "LessonInfo");
        auto *liveConfig = new HxLiveConfigAdaptor(q);
        // Through this source, which passes the node URL on.
        QObject::connect(liveConfig->routeRequests(), &HxLiveConfigRouteRequests::callRouteRequested, q,
                         [q](const QString &route) { q->call(route); });
        QObject::connect(liveConfig->routeRequests(), &HxLiveConfigRouteRequests::quitRouteRequested, q,
                         &HxKernelAdaptor::quitRoute);
        enableSource(host, liveConfig, "LiveConfig");
        enablePlayerSources({hxMakeAudioPlayerAdaptor, hxMakeFieldEffectAdaptor, hxMakeVideoPlayerAdaptor});
        qCInfo(lcKernelAdaptor, "enableRemoting okay.");
        // Set only on success, so hostUrl() stays empty until the node is up.
        hostUrl = url;
        return true;
    }
    // call(), enablePlayerSourcesOf and the destructor test for a null host, so the pointer must
    // be reset once the object is deleted.
    delete host;
    host = nullptr;
    return false;
}

void HxKernelAdaptorPrivate::enablePlayerSources(const HxPlayerSourceMakers &makers)
{
    Q_Q(HxKernelAdaptor);
    const std::pair<QObject *(*)(QObject *), const char *> players[] = {
        {makers.audioPlayer, "AudioPlayer"}, {makers.fieldEffect, "FieldEffect"}, {makers.videoPlayer, "VideoPlayer"}};
    for (const auto &player : players) {
        // A null maker means that player is not offered, so a caller can enable just some of them.
        if (!player.first)
            continue;
        QObject *source = player.first(q);
        playerSources.append(source);
        enableSource(host, source, player.second);
    }
}

void HxKernelAdaptorPrivate::enablePlayerSourcesOf(const HxPlayerSourceMakers &makers)
{
    // Adds players to the adaptor already running; without a hosted node the call does nothing.
    if (s_instance && s_instance->d_func()->host)
        s_instance->d_func()->enablePlayerSources(makers);
}

HxKernelAdaptor::HxKernelAdaptor(QObject *parent)
    : HxKernelAdaptor(*new HxKernelAdaptorPrivate(this), parent)
{
}

HxKernelAdaptor::HxKernelAdaptor(HxKernelAdaptorPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    s_instance = this;
}

HxKernelAdaptor::~HxKernelAdaptor()
{
    Q_D(HxKernelAdaptor);
    // Withdraws in the reverse order of hostSources, the kernel itself last. This body runs before
    // QObject deletes its children, so the host is still there to be used.
    if (d->host) {
        for (auto source = d->playerSources.crbegin(); source != d->playerSources.crend(); ++source) {
            if (*source)
                d->host->disableRemoting(*source);
        }
        disableSource<HxLiveConfigAdaptor>(d->host);
        disableSource<HxLessonInfoAdaptor>(d->host);
        d->host->disableRemoting(this);
    }
    if (s_instance == this) {
        s_instance = nullptr;
        s_initialized = false;
    }
}

bool HxKernelAdaptor::initializeAdaptor()
{
    if (s_initialized)
        return true;
    // The constructor registers the object in s_instance, so the result of new is not needed; an
    // instance left from a failed attempt is reused.
    if (!s_instance)
        new HxKernelAdaptor(QCoreApplication::instance());
    HxKernelAdaptorPrivate *d = s_instance->d_func();
    // Read before hosting, so the values are in place when the first replica connects.
    d->loadCredentials();
    s_initialized = d->hostSources();
    if (s_initialized)
        qCInfo(lcKernelAdaptor, "initialized.");
    else
        qCCritical(lcKernelAdaptor, "initialize failed.");
    return s_initialized;
}

HxKernelAdaptor *HxKernelAdaptor::instance()
{
    return s_instance;
}

bool HxKernelAdaptor::call(const QString &route, const QStringList &arguments)
{
    Q_D(HxKernelAdaptor);
    if (!d->host)
        return false;
    return MvScheduler::call(route,
                             QStringList(arguments) << QStringLiteral("--host-url") << d->hostUrl.toString());
}

void HxKernelAdaptor::quitRoute(const QString &route)
{
    MvScheduler::quit(route);
}

QUrl HxKernelAdaptor::hostUrl() const
{
    Q_D(const HxKernelAdaptor);
    return d->hostUrl;
}

void HxKernelAdaptor::quit()
{
    MvScheduler::quit(QStringLiteral("/"));
}

// Getters.

#define HX_KERNEL_GETTER(type, name)                                                                         \
    type HxKernelAdaptor::name() const                                                                       \
    {                                                                                                        \
        Q_D(const HxKernelAdaptor);                                                                          \
        return d->name;                                                                                      \
    }
// Each line makes a const getter for the private field of the same name, so a renamed field needs
// its getter renamed too.
HX_KERNEL_GETTER(QString, username)
HX_KERNEL_GETTER(QString, password)
HX_KERNEL_GETTER(QString, roomid)
HX_KERNEL_GETTER(QString, userid)
HX_KERNEL_GETTER(QString, accessToken)
HX_KERNEL_GETTER(QString, mqttHost)
HX_KERNEL_GETTER(QString, mqttPort)
HX_KERNEL_GETTER(QString, ossEndPoint)
HX_KERNEL_GETTER(QString, ossAccessId)
HX_KERNEL_GETTER(QString, ossBucketName)
HX_KERNEL_GETTER(QString, ossAccessSecret)
HX_KERNEL_GETTER(QString, ossDomainName)
HX_KERNEL_GETTER(QStringList, passwordList)
HX_KERNEL_GETTER(int, desktopShareHwnd)
HX_KERNEL_GETTER(bool, hasNewVersion)
#undef HX_KERNEL_GETTER

// Setters: an equal value changes nothing. Secrets are stored without a
// log line; the other values are logged as they are set.

#define HX_KERNEL_SETTER(name, Name, logLine)                                                                \
    void HxKernelAdaptor::set##Name(const QString &value)                                                    \
    {                                                                                                        \
        Q_D(HxKernelAdaptor);                                                                                \
        if (d->name == value)                                                                                \
            return;                                                                                          \
        if (logLine)                                                                                         \
            qCInfo(lcKernelAdaptor, logLine, value.toLocal8Bit().constData());                               \
        d->name = value;                                                                                     \
        emit name##Changed();                                                                                \
    }
HX_KERNEL_SETTER(password, Password, nullptr)
HX_KERNEL_SETTER(userid, Userid, "pick@userId=%s")
HX_KERNEL_SETTER(mqttHost, MqttHost, "set mqttHost: %s")
HX_KERNEL_SETTER(mqttPort, MqttPort, "set mqttPort: %s")
HX_KERNEL_SETTER(ossEndPoint, OssEndPoint, "set ossEndPoint: %s")
HX_KERNEL_SETTER(ossAccessId, OssAccessId, nullptr)
HX_KERNEL_SETTER(ossBucketName, OssBucketName, "set ossBucketName: %s")
HX_KERNEL_SETTER(ossAccessSecret, OssAccessSecret, nullptr)
HX_KERNEL_SETTER(ossDomainName, OssDomainName, "set ossDomainName: %s")
#undef HX_KERNEL_SETTER

void HxKernelAdaptor::setUsername(const QString &username)
{
    Q_D(HxKernelAdaptor);
    if (d->username == username)
        return;
    qCInfo(lcKernelAdaptor, "set username: %s", username.toUtf8().constData());
    d->username = username;
    emit usernameChanged();
}

void HxKernelAdaptor::setAccessToken(const QString &accessToken)
{
    Q_D(HxKernelAdaptor);
    if (d->accessToken == accessToken)
        return;
    d->accessToken = accessToken;
    emit accessTokenChanged();
    // Clearing the token is stored and announced, but starts no process.
    if (accessToken.isEmpty())
        return;
    // The scheduler ends the processes of an earlier token before it starts
    // these, so two live cores never share a frame block.
    const bool readyStarted = call(QStringLiteral("/readyUi"));
    const bool liveCoreStarted = call(QStringLiteral("/liveCore"));
    // Without them the lesson cannot go on (the program file was replaced
    // or removed under the run, say), and the login would wait for a window
    // that never comes, its spinner turning. The run ends as it does for a
    // core that cannot start; only the core of a run ends it.
    if ((!readyStarted || !liveCoreStarted) && MvScheduler::currentRoute() == QLatin1String("/")) {
        qCCritical(lcKernelAdaptor, "the lesson's processes cannot start; the run ends.");
        QCoreApplication::exit(1);
    }
}

void HxKernelAdaptor::setRoomid(const QString &roomid)
{
    Q_D(HxKernelAdaptor);
    if (d->roomid == roomid)
        return;
    qCInfo(lcKernelAdaptor, "set roomid: %s", roomid.toUtf8().constData());
    d->roomid = roomid;
    emit roomidChanged();
    // Username and password must already be set: both files are written from the values held now.
    // An unchanged room id has returned above and writes nothing; an empty one saves the name but
    // adds no history entry.
    if (!d->username.isEmpty()) {
        HxKernelAdaptorPrivate::writeUsername(MvStandardPaths::dataPath(QStringLiteral("username.utf8.txt")),
                                              d->username);
        qCInfo(lcKernelAdaptor, "pick@username=%s", d->username.toLocal8Bit().constData());
    }
    if (!roomid.isEmpty())
        HxKernelAdaptorPrivate::recordPassword(MvStandardPaths::dataPath(QStringLiteral("password.utf8.txt")),
                                               roomid, d->password, QDateTime::currentDateTime());
}

void HxKernelAdaptor::setDesktopShareHwnd(int desktopShareHwnd)
{
    Q_D(HxKernelAdaptor);
    if (d->desktopShareHwnd == desktopShareHwnd)
        return;
    qCInfo(lcKernelAdaptor, "set desktopShareHwnd: %d", desktopShareHwnd);
    d->desktopShareHwnd = desktopShareHwnd;
    // This signal carries the value, unlike the others the setters emit, so a slot need not read
    // it back.
    emit desktopShareHwndChanged(desktopShareHwnd);
}

void HxKernelAdaptor::setHasNewVersion(bool hasNewVersion)
{
    Q_D(HxKernelAdaptor);
    if (d->hasNewVersion == hasNewVersion)
        return;
    qCInfo(lcKernelAdaptor, "hasNewVersion: %s", hasNewVersion ? "true" : "false");
    d->hasNewVersion = hasNewVersion;
    emit hasNewVersionChanged();
}
