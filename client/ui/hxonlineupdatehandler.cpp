/*
 * Finds, downloads, checks and starts a program update. checkUpateConfig() runs a package left
 * from an earlier download if it passes the checks, and otherwise fetches the description, whose
 * version decides whether sigHasNewVersion() reports an update. downSetupFile() then fetches the
 * program, watched by a stall timer, and invokSetupApp() starts it. Both downloads share one file
 * pointer and one redirect flag, so they must not overlap. setExePath() has to come first, because
 * the installed version is read below that folder, and the base address for downloads is set in
 * checkUpateConfig().
 */
#include "hxonlineupdatehandler.h"

#include "hxkernelreplica.h"
#include "hxtrayicon.h"

#include <mvstandardpaths.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QQuickWindow>
#include <QTimer>
#include <QVersionNumber>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

Q_LOGGING_CATEGORY(lcOnlineUpdate, "Hx.OnlineUpdateHandler")

namespace {

const QString Description = QStringLiteral("update.xml");
const QString SetupProgram = QStringLiteral("VaZozeViruv.exe");

// The document, empty when the file is unusable; its elements live only
// as long as it does.
QDomDocument documentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCDebug(lcOnlineUpdate) << "getRootElementByFile open fail " << path;
        return QDomDocument();
    }
    QDomDocument document;
    if (!document.setContent(&file))
        return QDomDocument();
    if (document.documentElement().tagName() != QLatin1String("updateInfo")) {
        qCDebug(lcOnlineUpdate) << "xml fromat error ";
        return QDomDocument();
    }
    return document;
}

// A missing file, broken XML, a wrong root element and a missing child all end as an empty string,
// because null DOM nodes yield null children and empty text. Callers therefore need to handle just
// the empty case.
QString textOf(const QString &path, const QString &name)
{
    return documentOf(path).documentElement().firstChildElement(name).text();
}

// Whether `signature` over the file's bytes verifies with the PEM public key.
bool verifySignature(const QString &path, const QByteArray &signature, const QString &keyFile)
{
    QFile key(keyFile);
    QFile file(path);
    if (signature.isEmpty() || !key.open(QIODevice::ReadOnly) || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pem = key.readAll();
    // The BIO reads straight from the bytes of pem without copying them, so pem has to outlive it;
    // the declaration order ensures that.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), pem.size()), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) != 1)
        return false;
    QByteArray block(4096, Qt::Uninitialized);
    // Reads in blocks to keep the program out of memory: 10000 bytes go through as 4096, 4096 and
    // 1808. A read error ends the loop like the end of the file, and the signature is then checked
    // against the bytes read so far.
    for (qint64 n; (n = file.read(block.data(), block.size())) > 0;) {
        if (EVP_DigestVerifyUpdate(ctx.get(), block.constData(), size_t(n)) != 1)
            return false;
    }
    // Only 1 means a match; a mismatch gives 0 and other errors may be negative, so the result
    // must not be used as a plain boolean.
    return EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                 size_t(signature.size()))
        == 1;
}

} // namespace

// In milliseconds. Read when a setup download starts, so a change does not affect a timer already
// running.
int HxOnlineUpdateHandler::stallCheckMs = 10000;

class HxOnlineUpdateHandlerPrivate
{
public:
    explicit HxOnlineUpdateHandlerPrivate(HxOnlineUpdateHandler *owner);

    QString installedDescription() const { return installPath + QStringLiteral("Windows/") + Description; }
    bool hasNewVersion() const;
    bool setupIsValid() const;
    void removeDownloads(bool setup);
    // True when the reply was a redirect: then it was followed or failed.
    bool redirect(QNetworkReply *reply, bool setup);

    HxOnlineUpdateHandler *owner;
    // Target of the running download, owned here and null between downloads.
    QFile *file = nullptr;
    QNetworkAccessManager *network;
    // The latest setup download. Its finished handler compares against this to ignore a reply that
    // has been replaced.
    QPointer<QNetworkReply> setupReply;
    QString downloadFolder;
    QString installPath;
    QString baseUrl;
    QUrl redirectUrl;
    qlonglong totalSize = 0;
    qlonglong received = 0;
    // The value of received at the previous stall check; equal values at the next check mean that
    // nothing arrived in between.
    qlonglong lastReceived = 0;
    int percent = 0;
    QString updateInfo;
    // The windows belong to others; QPointer turns null when one is destroyed.
    QPointer<QQuickWindow> trayWindow;
    QPointer<QQuickWindow> updateWindow;
    std::unique_ptr<HxTrayIcon> trayIcon;
    QTimer *stallTimer;
    // Set once a setup download has ended or stalled, so that the finished handler and the stall
    // check do not both report it.
    bool finished = false;
    // True while the redirect target is in use. It selects redirectUrl over the base address and
    // limits a download to one redirect.
    bool redirected = false;
};

// The owner's QObject base is already built at this point, so it can be the parent of the network
// manager and the timer, which are deleted with it.
HxOnlineUpdateHandlerPrivate::HxOnlineUpdateHandlerPrivate(HxOnlineUpdateHandler *owner)
    : owner(owner)
    , network(new QNetworkAccessManager(owner))
    , downloadFolder(MvStandardPaths::tempPath(QStringLiteral("update")) + QLatin1Char('/'))
    , stallTimer(new QTimer(owner))
{
    // QFile does not create folders, so the download folder must exist before a file is opened in
    // it.
    QDir().mkpath(downloadFolder);
    QObject::connect(stallTimer, &QTimer::timeout, owner, &HxOnlineUpdateHandler::slotCheckProcess);
}

bool HxOnlineUpdateHandlerPrivate::hasNewVersion() const
{
    const QString local = textOf(installedDescription(), QStringLiteral("version"));
    const QString published = textOf(downloadFolder + Description, QStringLiteral("version"));
    qCDebug(lcOnlineUpdate) << "compareVersion local version " << local << " server Version " << published;
    return HxOnlineUpdateHandler::isNewer(local, published);
}

// Requires both a matching MD5 and a valid signature. Without HX_UPDATE_PUBLIC_KEY, which holds
// the path of the key file, no program passes.
bool HxOnlineUpdateHandlerPrivate::setupIsValid() const
{
    const QString setup = downloadFolder + SetupProgram;
    QFile program(setup);
    QString md5;
    if (program.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Md5);
        hash.addData(&program);
        md5 = QString::fromLatin1(hash.result().toHex());
    }
    const QString expected
        = textOf(downloadFolder + Description, QStringLiteral("packageMd5")).trimmed().toLower();
    // The test for an empty hash matters when program and description are both missing: two empty
    // strings would otherwise count as a match.
    if (md5.isEmpty() || md5 != expected)
        return false;
    // The MD5 comes from the same server as the program: only a signature
    // made with the publisher's key says it may run.
    const QByteArray signature = QByteArray::fromBase64(
        textOf(downloadFolder + Description, QStringLiteral("packageSignature")).trimmed().toLatin1());
    const QString key = qEnvironmentVariable("HX_UPDATE_PUBLIC_KEY");
    if (key.isEmpty() || !verifySignature(setup, signature, key)) {
        qCWarning(lcOnlineUpdate) << "setup program signature not verified";
        return false;
    }
    return true;
}

// The description goes in either case; the flag adds the setup program.
void HxOnlineUpdateHandlerPrivate::removeDownloads(bool setup)
{
    if (setup)
        QFile::remove(downloadFolder + SetupProgram);
    QFile::remove(downloadFolder + Description);
}

bool HxOnlineUpdateHandlerPrivate::redirect(QNetworkReply *reply, bool setup)
{
    // Handles 301 and 302 only; for other codes the caller goes on with its own error handling.
    // After a true result the caller must return at once, since the file is deleted and the reply
    // is due for deletion.
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (code != 301 && code != 302)
        return false;
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    bool retry = false;
    if (redirected) {
        qCWarning(lcOnlineUpdate) << (setup ? "setup file second redirect .so return fail"
                                            : "second redirect .so return fail");
    } else if (target.isEmpty()) {
        qCWarning(lcOnlineUpdate) << (setup ? "setup file  redirectionTarget.isNull "
                                            : "  redirectionTarget.isNull ");
    } else if (target.isValid()) {
        // A relative target takes the missing parts from the reply's own address:
        // "/new/update.xml" keeps its scheme and host.
        redirectUrl = reply->url().resolved(target);
        redirected = true;
        retry = true;
        qCDebug(lcOnlineUpdate) << (setup ? "setup file url redirected, jump to :"
                                          : "config file url redirected, jump to :")
                                << redirectUrl;
    } else {
        qCWarning(lcOnlineUpdate) << (setup ? "setup file invalid redirect url " : "invalid redirect url ");
    }
    reply->deleteLater();
    // Throws away the redirect's body, which was written to the file as if it were the download.
    file->remove();
    delete file;
    file = nullptr;
    if (retry) {
        // The same download starts again after the current handler has returned. The redirect flag
        // is still set then, which makes it use redirectUrl.
        QTimer::singleShot(10, owner,
                           setup ? &HxOnlineUpdateHandler::downSetupFile
                                 : &HxOnlineUpdateHandler::downLoadConfigFile);
        return true;
    }
    redirected = false;
    if (setup)
        Q_EMIT owner->sigDownLoadFinished(false, QString());
    else
        Q_EMIT owner->sigError(QStringLiteral("downLoadConfigFile reply error: redirect error "));
    return true;
}

HxOnlineUpdateHandler::HxOnlineUpdateHandler(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxOnlineUpdateHandlerPrivate(this))
{
}

HxOnlineUpdateHandler::~HxOnlineUpdateHandler()
{
    Q_D(HxOnlineUpdateHandler);
    // Aborting emits finished(), and the connected handler uses the private object and the file,
    // so this comes before either is destroyed. The handler may already have deleted the file and
    // cleared the pointer; deleting null does nothing.
    if (d->setupReply)
        d->setupReply->abort();
    delete d->file;
}

bool HxOnlineUpdateHandler::isNewer(const QString &local, const QString &published)
{
    // A missing version on either side counts as newer, so an installation without a readable
    // description is offered the update.
    if (local.trimmed().isEmpty() || published.trimmed().isEmpty())
        return true;
    // Compares number by number, not as text: 1.9.2 is older than 1.10.0. Equal versions are not
    // newer.
    return QVersionNumber::fromString(local.trimmed()) < QVersionNumber::fromString(published.trimmed());
}

qlonglong HxOnlineUpdateHandler::totalSize() const
{
    return d_func()->totalSize;
}

void HxOnlineUpdateHandler::setTotalSize(qlonglong size)
{
    Q_D(HxOnlineUpdateHandler);
    if (d->totalSize == size)
        return;
    d->totalSize = size;
    Q_EMIT totalSizeChanged();
}

int HxOnlineUpdateHandler::percent() const
{
    return d_func()->percent;
}

void HxOnlineUpdateHandler::setPercent(int percent)
{
    Q_D(HxOnlineUpdateHandler);
    // Many data blocks fall within the same percent; this keeps them from signalling each time.
    if (d->percent == percent)
        return;
    d->percent = percent;
    Q_EMIT percentChanged();
}

QString HxOnlineUpdateHandler::updateInfo() const
{
    return d_func()->updateInfo;
}

void HxOnlineUpdateHandler::setUpdateInfo(const QString &info)
{
    Q_D(HxOnlineUpdateHandler);
    if (d->updateInfo == info)
        return;
    d->updateInfo = info;
    Q_EMIT updateInfoChanged();
}

QQuickWindow *HxOnlineUpdateHandler::trayWindow() const
{
    return d_func()->trayWindow.data();
}

void HxOnlineUpdateHandler::setTrayWindow(QQuickWindow *window)
{
    Q_D(HxOnlineUpdateHandler);
    if (d->trayWindow == window)
        return;
    d->trayWindow = window;
    Q_EMIT trayWindowChanged();
}

QQuickWindow *HxOnlineUpdateHandler::updateWindow() const
{
    return d_func()->updateWindow.data();
}

void HxOnlineUpdateHandler::setUpdateWindow(QQuickWindow *window)
{
    Q_D(HxOnlineUpdateHandler);
    if (d->updateWindow == window)
        return;
    d->updateWindow = window;
    Q_EMIT updateWindowChanged();
}

QString HxOnlineUpdateHandler::downloadFolder() const
{
    return d_func()->downloadFolder;
}

void HxOnlineUpdateHandler::checkUpateConfig()
{
    Q_D(HxOnlineUpdateHandler);
    // Both conditions are needed: an intact package whose version equals the installed one is not
    // run again but removed below.
    if (d->setupIsValid() && d->hasNewVersion()) {
        qCDebug(lcOnlineUpdate) << "checkUpateConfig check ok , install package";
        invokSetupApp();
        return;
    }
    qCDebug(lcOnlineUpdate) << "checkUpateConfig check fail, remove files, re down load";
    d->removeDownloads(true);
    qCDebug(lcOnlineUpdate) << "begin get UpdateConfigFile";
    // The variable replaces the server part and should not end in a slash, as one is added. The
    // trailing slash is needed because the file names are appended directly.
    d->baseUrl = qEnvironmentVariable("HX_UPDATE_SERVER", QStringLiteral("https://update.mivon.example"))
        + QStringLiteral("/updatePackage/");
    qCDebug(lcOnlineUpdate) << "getUpdateConfigFile m_nBaseUrl " << d->baseUrl;
    downLoadConfigFile();
}

void HxOnlineUpdateHandler::downLoadConfigFile()
{
    Q_D(HxOnlineUpdateHandler);
    delete d->file;
    d->file = new QFile(d->downloadFolder + Description);
    d->file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QUrl url = d->redirected ? d->redirectUrl : QUrl(d->baseUrl + Description);
    QNetworkReply *reply = d->network->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::readyRead, this, [d, reply] { d->file->write(reply->readAll()); });
    connect(reply, &QNetworkReply::finished, this, [this, d, reply] {
        // Writes what readyRead() has not delivered, then closes the file so that buffered bytes
        // reach the disk before the version is read from it.
        d->file->write(reply->readAll());
        d->file->close();
        qCDebug(lcOnlineUpdate) << "HttpStatusCodeAttribute "
                                << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Comes before the error check because a redirect reply is not the description, whether or
        // not it carries an error.
        if (d->redirect(reply, false))
            return;
        if (reply->error() != QNetworkReply::NoError) {
            qCDebug(lcOnlineUpdate) << "finished " << reply->error() << reply->errorString();
            d->file->remove();
            Q_EMIT sigError(QStringLiteral("downLoadConfigFile reply error ") + reply->errorString());
        } else if (d->hasNewVersion()) {
            qCDebug(lcOnlineUpdate) << "sigHasNewVersion true";
            const QString path = d->downloadFolder + Description;
            QString notes;
            const QDomDocument document = documentOf(path);
            // Joins the release notes, each entry followed by a line feed and a carriage return.
            // The named document keeps the elements alive during the loop.
            for (QDomElement info = document.documentElement()
                                        .firstChildElement(QStringLiteral("infos"))
                                        .firstChildElement(QStringLiteral("info"));
                 !info.isNull(); info = info.nextSiblingElement())
                notes += info.text() + QStringLiteral("\n\r");
            qCDebug(lcOnlineUpdate) << "getUpdateInfo " << notes;
            setUpdateInfo(notes);
            // Text that is not a number gives 0, which leaves the percentage untouched during the
            // download.
            setTotalSize(textOf(path, QStringLiteral("fileSize")).toLongLong());
            qCDebug(lcOnlineUpdate) << "getFileSize " << d->totalSize;
            Q_EMIT sigHasNewVersion(true, textOf(path, QStringLiteral("version")));
        } else {
            // Drops just the description, so the next check starts with a fresh one.
            d->removeDownloads(false);
            qCDebug(lcOnlineUpdate) << "sigHasNewVersion false";
            Q_EMIT sigHasNewVersion(false, QString());
        }
        reply->deleteLater();
        delete d->file;
        d->file = nullptr;
        d->redirected = false;
    });
}

void HxOnlineUpdateHandler::downSetupFile()
{
    Q_D(HxOnlineUpdateHandler);
    // A new download: the end of the last one no longer counts.
    d->finished = false;
    d->received = 0;
    d->lastReceived = 0;
    delete d->file;
    d->file = new QFile(d->downloadFolder + SetupProgram);
    d->file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QUrl url = d->redirected ? d->redirectUrl : QUrl(d->baseUrl + SetupProgram);
    QNetworkReply *reply = d->network->get(QNetworkRequest(url));
    d->setupReply = reply;
    // Starting a running timer restarts it, so a redirected download gets a full interval of its
    // own.
    d->stallTimer->start(stallCheckMs);
    // Progress is rounded down and capped: with a size of 2000, 500 bytes give 25, 1999 give 99,
    // and 3000 still give 100.
    connect(reply, &QNetworkReply::readyRead, this, [this, d, reply] {
        const QByteArray data = reply->readAll();
        d->file->write(data);
        d->received += data.size();
        // Without a size from the description there is no share to show.
        if (d->totalSize > 0)
            setPercent(int(qMin<qlonglong>(100, d->received * 100 / d->totalSize)));
    });
    connect(reply, &QNetworkReply::finished, this, [this, d, reply] {
        // abort() in slotCheckProcess() also lands here, after that method has set the finished
        // flag; the cleanup and the signal are then left to it.
        if (d->finished || d->setupReply != reply)
            return;
        d->file->write(reply->readAll());
        // Closed before setupIsValid() opens the same path, so that the hash covers the complete
        // program.
        d->file->close();
        qCDebug(lcOnlineUpdate) << "HttpStatusCodeAttribute "
                                << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (d->redirect(reply, true))
            return;
        d->finished = true;
        d->stallTimer->stop();
        if (reply->error() != QNetworkReply::NoError) {
            qCDebug(lcOnlineUpdate) << "finished " << reply->error() << reply->errorString();
            d->removeDownloads(true);
            Q_EMIT sigDownLoadFinished(false, QString());
        } else if (d->setupIsValid()) {
            Q_EMIT sigDownLoadFinished(true, QString());
        } else {
            d->removeDownloads(true);
            qCWarning(lcOnlineUpdate) << " down load setup file finished, check md5 fail";
            Q_EMIT sigDownLoadFinished(false, QString());
        }
        delete d->file;
        d->file = nullptr;
        reply->deleteLater();
        d->redirected = false;
    });
}

void HxOnlineUpdateHandler::slotCheckProcess()
{
    Q_D(HxOnlineUpdateHandler);
    if (d->finished) {
        d->stallTimer->stop();
        return;
    }
    // Progress since the last check buys another interval. With 10 seconds, a last byte at second
    // 12 is noticed at 20, and the download is given up at 30. If nothing arrives at all, it ends
    // at the first check.
    if (d->received != d->lastReceived) {
        d->lastReceived = d->received;
        return;
    }
    qCDebug(lcOnlineUpdate) << "no data received, timeout ";
    // Must be set before abort(), which emits finished() and would otherwise run the normal
    // completion handler on this reply.
    d->finished = true;
    if (d->setupReply) {
        d->setupReply->abort();
        d->setupReply->deleteLater();
    }
    d->stallTimer->stop();
    if (d->file) {
        // Closed first, because Windows does not delete a file that is still open here.
        d->file->close();
        d->file->remove();
        delete d->file;
        d->file = nullptr;
    }
    d->removeDownloads(true);
    Q_EMIT sigDownLoadFinished(false, QString());
}

// Stores the folder with forward slashes and a final slash, so "C:\Apps\Tool" becomes
// "C:/Apps/Tool/". Paths are built by appending to it, and the setup program receives it as its
// argument.
void HxOnlineUpdateHandler::setExePath(const QString &exePath)
{
    Q_D(HxOnlineUpdateHandler);
    QString path = exePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    d->installPath = path;
}

void HxOnlineUpdateHandler::invokSetupApp()
{
    Q_D(HxOnlineUpdateHandler);
    // Checked again right before it runs: the file may have changed since.
    if (!d->setupIsValid()) {
        qCWarning(lcOnlineUpdate) << "setup program refused";
        return;
    }
    // Downloads keep no execute bit; the checked program gets it here.
    QFile::setPermissions(d->downloadFolder + SetupProgram,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The detached program inherits this working directory.
    QDir::setCurrent(d->downloadFolder);
    qCDebug(lcOnlineUpdate) << "invoke " << d->downloadFolder << "  param is " << d->installPath;
    // The path is passed as a list element, so spaces in it do not split the argument.
    const bool started = QProcess::startDetached(d->downloadFolder + SetupProgram, {d->installPath});
    qCDebug(lcOnlineUpdate) << started;
    if (HxKernelReplica *kernel = HxKernelReplica::instance())
        kernel->quit();
}

// Keeps the icon object, so a later showTrayIcon() reuses it with its connections; does nothing
// before the first show.
void HxOnlineUpdateHandler::hideTrayIcon()
{
    Q_D(HxOnlineUpdateHandler);
    if (d->trayIcon)
        d->trayIcon->hide();
}

void HxOnlineUpdateHandler::showTrayIcon()
{
    Q_D(HxOnlineUpdateHandler);
    // The icon is built once from the two windows, so both must be set before the first call. Its
    // signals are passed on as this object's own.
    if (!d->trayIcon) {
        d->trayIcon.reset(new HxTrayIcon(d->updateWindow, d->trayWindow));
        connect(d->trayIcon.get(), &HxTrayIcon::sigHoverTray, this, &HxOnlineUpdateHandler::sigHoverTray);
        connect(d->trayIcon.get(), &HxTrayIcon::sigLeaveTray, this, &HxOnlineUpdateHandler::sigLeaveTray);
        connect(d->trayIcon.get(), &HxTrayIcon::sigTrayCreated, this, &HxOnlineUpdateHandler::sigTrayCreated);
    }
    d->trayIcon->show();
}

QRect HxOnlineUpdateHandler::getTaskBarRect()
{
    return HxTrayIcon::taskBarRect();
}

int HxOnlineUpdateHandler::getTaskBarDirection()
{
    return HxTrayIcon::taskBarDirection();
}
