/*
 * Acts as the program's central object: it owns the page, account and network objects, signs the
 * user in and offers URL and time helpers. A sign-in runs from signIn() to sendLogin() and ends in
 * endLogin(), reached by the reply finishing, by its destruction or by the deadline. pendingLogin
 * marks the sign-in still open, so whichever comes first ends it and the others do nothing. A
 * login the server does not grant can still succeed through the local account check, without a
 * ticket.
 */
#include "hxofflineplayer.h"
#include "hxofflineplayer_p.h"

#include "hxaccountmanager.h"
#include "hxcoursesinfo.h"
#include "hxhistoryinfo.h"
#include "hxhomepageinfo.h"
#include "hxplayercommandline.h"
#include "hxplayerconfig.h"
#include "hxsettingsinfo.h"
#include "hxwebapi.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

Q_LOGGING_CATEGORY(lcOfflinePlayer, "Hx.OfflinePlayer")

namespace {
HxOfflinePlayer *g_kernel = nullptr;

// Pads but never cuts: 7 gives "07" and 120 gives "120".
QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool isInside(const QString &path, const QString &folder)
{
    // Canonical paths resolve links and "..", so a path cannot appear to be inside while pointing
    // elsewhere. They are empty for a file that does not exist, which is then refused.
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps "/dl2/a.mp4" from counting as inside "/dl".
    return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}
} // namespace

// ---- private

void HxOfflinePlayerPrivate::setStatus(HxOfflinePlayer::Status value)
{
    if (status == value)
        return;
    status = value;
    Q_EMIT q_ptr->statusChanged();
}

void HxOfflinePlayerPrivate::applyCommandLine(const QString &linkPassword)
{
    const HxPlayerCommandLine line = HxPlayerCommandLine::parse(QCoreApplication::arguments());
    if (line.hasUsername)
        accounts->setUsername(line.username);
    if (line.switchUser)
        accounts->setSwitchUser(true);
    if (line.hasPassword)
        accounts->setPassword(line.password);
    // Applied last, so a password from the link overrides one from the command line.
    if (!linkPassword.isEmpty())
        accounts->setPassword(linkPassword);
}

void HxOfflinePlayerPrivate::sendLogin(const QString &username, const QString &password)
{
    QJsonObject body;
    body.insert(QStringLiteral("user_name"), username);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("device_id"), HxPlayerConfig::deviceId());
    body.insert(QStringLiteral("device_type"), QStringLiteral("pc"));
    body.insert(QStringLiteral("verify"), QString());
    qCInfo(lcOfflinePlayer) << "Sending the login request for" << username;

    QNetworkRequest request(HxPlayerConfig::webApiUrl(QStringLiteral("newapi/login.html")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    HxOfflinePlayer *q = q_ptr;
    // The finished handler alone lets the reply go: a reply deleted from the
    // error signal can be gone before its finished() is delivered, and the
    // sign-in would then never end.
    QObject::connect(reply, &QNetworkReply::errorOccurred, q, [reply](QNetworkReply::NetworkError code) {
        qCInfo(lcOfflinePlayer) << "The login request failed:" << code << reply->errorString();
    });
    QObject::connect(reply, &QNetworkReply::finished, q, [this, reply] { onLoginFinished(reply); });
    // Should the reply go without finishing (its manager torn down), the
    // sign-in still ends, as a request that got no answer.
    QObject::connect(reply, &QObject::destroyed, q, [this, reply] {
        // Only the address is compared, because by now the reply is past its own destructor and
        // must not be used.
        if (pendingLogin == reply)
            endLogin(QByteArray());
    });
    // Set before control returns to the event loop, where the answer arrives; onLoginFinished()
    // ignores a reply that does not match both.
    loginReply = reply;
    pendingLogin = reply;
    // Reads the timeout now, so a change made by setSignInTimeout() during a sign-in counts from
    // the next one.
    loginDeadline->start(signInTimeoutMs);
}

void HxOfflinePlayerPrivate::onLoginDeadline()
{
    qCInfo(lcOfflinePlayer) << "The login request timed out after" << signInTimeoutMs << "ms";
    if (loginReply)
        loginReply->abort(); // finished() follows at once and ends the sign-in
    // Still set only if abort() did not lead through onLoginFinished(); the sign-in must end in
    // that case too.
    if (pendingLogin)
        endLogin(QByteArray());
}

void HxOfflinePlayerPrivate::onLoginFinished(QNetworkReply *reply)
{
    // Ignores a reply whose sign-in has already ended or been replaced by another.
    if (!loginReply || loginReply != reply || pendingLogin != reply)
        return;
    reply->deleteLater();
    loginReply = nullptr;
    // Reading after deleteLater() works because deletion waits for the event loop. An aborted
    // reply with no data gives an empty answer, which endLogin() handles like a failed connection.
    endLogin(reply->readAll());
}

void HxOfflinePlayerPrivate::endLogin(const QByteArray &answer)
{
    // Cleared before anything is signalled: a listener of statusChanged() may start a new sign-in
    // at once, and clearing afterwards would wipe out its pendingLogin and stop its deadline.
    pendingLogin = nullptr;
    loginDeadline->stop();
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // A timeout, a lost connection and an unreadable answer all end up here, and the local account
    // decides. No ticket is set on this path.
    if (!document.isObject()) {
        if (accounts->checkLocalAccount())
            completeSignIn();
        else
            failSignIn(QObject::tr("Invalid format."));
        return;
    }
    const QJsonObject object = document.object();
    if (object.value(QLatin1String("code")).toInt() == 0) {
        const QString received
            = object.value(QLatin1String("data")).toObject().value(QLatin1String("ticket")).toString();
        // The ticket is handed over before completeSignIn() starts the downloads.
        if (HxWebApi *api = HxWebApi::instance())
            api->setTicket(received);
        ticket = received;
        completeSignIn();
        return;
    }
    // With any other code the local account is tried as well; the server's message is shown only
    // if that fails.
    if (accounts->checkLocalAccount())
        completeSignIn();
    else
        failSignIn(object.value(QLatin1String("msg")).toString());
}

void HxOfflinePlayerPrivate::completeSignIn()
{
    // Listeners learn of the sign-in before the downloads are started.
    setStatus(HxOfflinePlayer::SignedIn);
    homepage->downloadAds();
    courses->downloadCourses();
    accounts->updataAccountInfo();
}

void HxOfflinePlayerPrivate::failSignIn(const QString &message)
{
    // The message is set first, so a listener of statusChanged() already reads the right text.
    // Going back to Unsigned is what allows signIn() to run again.
    q_ptr->setErrorString(message);
    setStatus(HxOfflinePlayer::Unsigned);
}

// ---- kernel

HxOfflinePlayer::HxOfflinePlayer(const QString &linkPassword, QObject *parent)
    : QObject(parent)
    , d_ptr(new HxOfflinePlayerPrivate(this))
{
    Q_D(HxOfflinePlayer);
    d->homepage = new HxHomepageInfo(this);
    d->courses = new HxCoursesInfo(this);
    d->history = new HxHistoryInfo(this);
    d->settings = new HxSettingsInfo(this);
    HxPlayerConfig::installCaCertificates();
    d->network = new QNetworkAccessManager(this);
    d->accounts = new HxAccountManager(this);
    d->loginDeadline = new QTimer(this);
    d->loginDeadline->setSingleShot(true);
    connect(d->loginDeadline, &QTimer::timeout, this, [d] { d->onLoginDeadline(); });
    // Published after the members exist, so instance() does not return this object to the
    // constructors called above.
    g_kernel = this;
    // Comes last because it writes to the account manager created above.
    d->applyCommandLine(linkPassword);
}

HxOfflinePlayer::~HxOfflinePlayer()
{
    // Clears the pointer only if it still refers to this object, so destroying an older instance
    // leaves a newer one registered.
    if (g_kernel == this)
        g_kernel = nullptr;
}

HxOfflinePlayer *HxOfflinePlayer::instance()
{
    return g_kernel;
}

HxOfflinePlayer::Status HxOfflinePlayer::status() const
{
    return d_func()->status;
}

QString HxOfflinePlayer::errorString() const
{
    return d_func()->errorString;
}

void HxOfflinePlayer::setErrorString(const QString &errorString)
{
    Q_D(HxOfflinePlayer);
    // A second failure with the same text raises no signal here and shows only through the status.
    if (d->errorString == errorString)
        return;
    d->errorString = errorString;
    Q_EMIT errorStringChanged();
}

QStringList HxOfflinePlayer::playList() const
{
    return d_func()->playList;
}

void HxOfflinePlayer::setPlayList(const QStringList &playList)
{
    Q_D(HxOfflinePlayer);
    qCInfo(lcOfflinePlayer) << "play list:" << playList;
    if (d->playList == playList)
        return;
    d->playList = playList;
    Q_EMIT playListChanged();
}

QString HxOfflinePlayer::ticket() const
{
    return d_func()->ticket;
}

HxHomepageInfo *HxOfflinePlayer::homepage() const
{
    return d_func()->homepage;
}

HxCoursesInfo *HxOfflinePlayer::courses() const
{
    return d_func()->courses;
}

HxHistoryInfo *HxOfflinePlayer::history() const
{
    return d_func()->history;
}

HxSettingsInfo *HxOfflinePlayer::settings() const
{
    return d_func()->settings;
}

HxAccountManager *HxOfflinePlayer::accounts() const
{
    return d_func()->accounts;
}

void HxOfflinePlayer::signIn(const QString &username, const QString &password)
{
    Q_D(HxOfflinePlayer);
    // Calls made during a sign-in or after a successful one are ignored, so only one login request
    // is open at a time.
    if (d->status != Unsigned)
        return;
    HxUserIdFile::readOrCreate(username);
    d->accounts->setUsername(username);
    d->accounts->setPassword(password);
    d->setStatus(Signing);
    d->sendLogin(username, password);
}

void HxOfflinePlayer::setSignInTimeout(int msec)
{
    d_func()->signInTimeoutMs = msec;
}

void HxOfflinePlayer::callVideoPlayerWindow()
{
    Q_EMIT callVideoPlayerWindowRequested();
}

void HxOfflinePlayer::closeVideoPlayerWindow()
{
    Q_EMIT closeVideoPlayerWindowRequested();
}

void HxOfflinePlayer::switchUser()
{
    const QString program = QCoreApplication::applicationFilePath();
    // Detached, so the new process outlives this one. It finds --switchUser among its arguments,
    // which applyCommandLine() passes to the account manager.
    if (!QProcess::startDetached(program, {QStringLiteral("--switchUser")},
                                 QCoreApplication::applicationDirPath()))
        qCWarning(lcOfflinePlayer) << "The program could not be started again:" << program;
    QTimer::singleShot(1000, QCoreApplication::instance(), &QCoreApplication::quit);
}

QString HxOfflinePlayer::getLocalTimeString(int val)
{
    return timeText(val);
}

QString HxOfflinePlayer::timeText(int val)
{
    // 3725 seconds give "01:02:05". Hours are not wrapped into days, so 360000 seconds give
    // "100:00:00".
    const qint64 seconds = val;
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits((seconds % 3600) / 60) + QLatin1Char(':')
        + twoDigits(seconds % 60);
}

QString HxOfflinePlayer::getLocalDate(qlonglong val)
{
    // Zero stands for no date and gives an empty string; other values are milliseconds since the
    // epoch, shown in local time.
    if (val == 0)
        return QString();
    return QDateTime::fromMSecsSinceEpoch(val).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

int HxOfflinePlayer::getUnixTime(const QString &time)
{
    return secondsOf(time);
}

int HxOfflinePlayer::secondsOf(const QString &time)
{
    if (time.isEmpty())
        return 0;
    // The reverse of timeText(): "01:02:05" gives 3600 + 120 + 5 = 3725. A text without exactly
    // three parts, such as "02:05", gives 0, and a part that is not a number counts as 0.
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return 0;
    return parts.at(0).toInt() * 3600 + parts.at(1).toInt() * 60 + parts.at(2).toInt();
}

bool HxOfflinePlayer::openUrl(const QUrl &url)
{
    Q_D(HxOfflinePlayer);
    const QString scheme = url.scheme().toLower();
    // Two kinds of address may be opened: a web address that names a host, and an existing file
    // inside the download folder. Everything else is refused, including other schemes.
    const bool web
        = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    const bool download = url.isLocalFile() && isInside(url.toLocalFile(), d->settings->downloadPath());
    if (!web && !download) {
        // Query and user information are removed so that no ticket or password carried in them
        // reaches the log.
        qCWarning(lcOfflinePlayer) << "Refused to open"
                                   << url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        return false;
    }
    return QDesktopServices::openUrl(url);
}

QString HxOfflinePlayer::localPath(const QUrl &url)
{
    // Also resolves "." and ".." in the text, without looking at the disk. A URL that is not a
    // local file gives an empty string.
    return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
}

QUrl HxOfflinePlayer::localFileUrl(const QString &path)
{
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QUrl HxOfflinePlayer::webSiteUrl() const
{
    return HxPlayerConfig::webSiteUrl();
}

// The site sends a new user back to the player's web site: the address
// travels percent-encoded twice, as the site decodes it once more itself.
QUrl HxOfflinePlayer::registerUrl() const
{
    const QUrl base = HxPlayerConfig::accountSiteBase();
    if (!base.isValid())
        return QUrl();
    // The second pass encodes the percent signs of the first, so a colon becomes %3A and then
    // %253A.
    const QByteArray ref
        = QUrl::toPercentEncoding(QString::fromLatin1(QUrl::toPercentEncoding(webSiteUrl().toString())));
    return QUrl(base.toString() + QStringLiteral("/sso/sso.html?action=register_view&app_id=2&ref=")
                + QString::fromLatin1(ref));
}

QUrl HxOfflinePlayer::forgetPasswordUrl() const
{
    const QUrl base = HxPlayerConfig::accountSiteBase();
    if (!base.isValid())
        return QUrl();
    return QUrl(base.toString() + QStringLiteral("/sso/password.html?action=user_name_view&app_id=2"));
}

bool HxOfflinePlayer::isOnline()
{
    // Goes by the ticket and not by the network: after a sign-in through the local account alone,
    // no ticket has been received and this stays false.
    return !d_func()->ticket.isEmpty();
}
