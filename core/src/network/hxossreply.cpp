#include "hxossreply.h"
#include "hxlogurl_p.h"
#include "hxossreply_p.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QMimeDatabase>
#include <QStringList>
#include <QUrl>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcOssReply, "Hx.OssReply")

namespace {

constexpr int headRetryIntervalMs = 500;

bool isFullUrl(const QString &name)
{
    return name.startsWith(QLatin1String("http"));
}

// An object name is data, not address syntax: a file name with "#", "?",
// "%" or blanks must reach the storage as the same name, so every segment is
// percent-encoded (the storage decodes the path into the name it signs).
QString objectAddress(const QString &host, const QString &objectName)
{
    const QStringList segments = objectName.split(QLatin1Char('/'));
    QStringList encoded;
    encoded.reserve(segments.size());
    for (const QString &segment : segments)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return QStringLiteral("http://") + host + QLatin1Char('/') + encoded.join(QLatin1Char('/'));
}

} // namespace

HxOssReplyPrivate::HxOssReplyPrivate(HxOssReply *q)
    : q_ptr(q)
{
}

HxOssReplyPrivate::~HxOssReplyPrivate()
{
    // Whatever was received of an unfinished download is thrown away with
    // the save file; the target file stays as it was.
    dropNetworkReply();
    watchdog.reset();
}

QString HxOssReplyPrivate::dateText()
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
               .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
        + QStringLiteral(" GMT");
}

QNetworkRequest HxOssReplyPrivate::signedRequest(const QByteArray &method, const QUrl &url,
                                                 const QByteArray &contentMd5,
                                                 const QByteArray &contentType) const
{
    QNetworkRequest request(url);
    const QString date = dateText();
    request.setRawHeader("Date", date.toUtf8());
    if (!contentMd5.isEmpty())
        request.setRawHeader("Content-MD5", contentMd5);
    if (!contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType);
    // A full URL may lead anywhere, and the signature lets its bearer act on
    // the bucket: it goes only with URLs built here from bucket and endpoint.
    if (isFullUrl(objectName))
        return request;
    const QString stringToSign = QString::fromLatin1(method) + QLatin1Char('\n')
        + QString::fromUtf8(contentMd5) + QLatin1Char('\n') + QString::fromUtf8(contentType)
        + QLatin1Char('\n') + date + QLatin1Char('\n') + QLatin1Char('/') + bucketName + QLatin1Char('/')
        + objectName;
    const QByteArray signature = QMessageAuthenticationCode::hash(
                                     stringToSign.toUtf8(), accessSecret.toUtf8(), QCryptographicHash::Sha1)
                                     .toBase64();
    request.setRawHeader("Authorization", "OSS " + accessId.toUtf8() + ':' + signature);
    return request;
}

void HxOssReplyPrivate::startDownload()
{
    if (networkReply || !manager)
        return;
    kind = Download;
    Q_Q(HxOssReply);
    requestUrl = QUrl(q->downloadObjectUrl());
    saveFile.reset(new HxTransfer::SaveFile(fileName));
    bytesDone = bytesTotal = bytesSaved = 0;
    networkReply = manager->get(signedRequest("GET", requestUrl));
    state = InFlight;
    createWatchdog();
    connect(networkReply, &QNetworkReply::downloadProgress, this, &HxOssReplyPrivate::onProgress);
    connect(networkReply, &QNetworkReply::readyRead, this, &HxOssReplyPrivate::onReadyRead);
    connect(networkReply, &QNetworkReply::finished, this, &HxOssReplyPrivate::onFinished);
}

void HxOssReplyPrivate::startUpload()
{
    if (networkReply || !manager)
        return;
    Q_Q(HxOssReply);
    kind = Upload;
    requestUrl = QUrl(q->objectUrl());
    // Streamed from disk: the file may be larger than memory or than what a
    // QByteArray holds. The reply owns it once the PUT is under way.
    auto file = std::make_unique<QFile>(fileName);
    QByteArray md5;
    if (!openForUpload(*file, &md5)) {
        failUploadLater(0);
        return;
    }
    const QByteArray type = QMimeDatabase().mimeTypeForFileNameAndData(fileName, file.get()).name().toUtf8();
    file->seek(0);
    QNetworkRequest request = signedRequest("PUT", requestUrl, md5, type);
    request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    bytesDone = bytesTotal = 0;
    networkReply = manager->put(request, file.get());
    file.release()->setParent(networkReply);
    state = InFlight;
    createWatchdog();
    connect(networkReply, &QNetworkReply::uploadProgress, this, &HxOssReplyPrivate::onProgress);
    connect(networkReply, &QNetworkReply::finished, this, &HxOssReplyPrivate::onFinished);
}

bool HxOssReplyPrivate::openForUpload(QFile &file, QByteArray *md5) const
{
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcOssReply).noquote()
            << "file is not exist, file path:  " << fileName << file.errorString();
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError || !file.seek(0)) {
        qCWarning(lcOssReply).noquote() << "cannot read" << fileName << file.errorString();
        return false;
    }
    *md5 = hash.result().toBase64();
    return true;
}

// The caller connects to the reply after uploadFile() has returned it, so
// even a failure found at once is told from the event loop.
void HxOssReplyPrivate::failUploadLater(int status)
{
    Q_Q(HxOssReply);
    state = Finished;
    QMetaObject::invokeMethod(
        q, [this, status] { complete(status); }, Qt::QueuedConnection);
}

void HxOssReplyPrivate::startHeadCheck()
{
    if (networkReply || !manager)
        return;
    Q_Q(HxOssReply);
    kind = HeadCheck;
    requestUrl = QUrl(q->objectUrl());
    networkReply = manager->head(signedRequest("HEAD", requestUrl));
    state = InFlight;
    createWatchdog();
    connect(networkReply, &QNetworkReply::readyRead, this, &HxOssReplyPrivate::onReadyRead);
    connect(networkReply, &QNetworkReply::finished, this, &HxOssReplyPrivate::onFinished);
}

void HxOssReplyPrivate::onReadyRead()
{
    if (watchdog)
        watchdog->stop();
    if (state == Finished || !networkReply)
        return;
    if (kind == Download)
        HxTransfer::saveReadyData(networkReply, *saveFile, bytesSaved, lcOssReply);
    if (watchdog)
        watchdog->start();
}

void HxOssReplyPrivate::onProgress(qint64 done, qint64 total)
{
    Q_Q(HxOssReply);
    if (done <= 0 || total <= 0)
        return;
    bytesDone = done;
    bytesTotal = total;
    if (watchdog && kind == Upload)
        watchdog->start();
    if (progressEnabled)
        emit q->progress(QString::number(done * 100 / total));
}

void HxOssReplyPrivate::onWatchdog()
{
    // A download that has all its bytes is about to finish; an upload that
    // sent them all still waits for the server's word.
    if (kind == Download && bytesDone == bytesTotal && bytesTotal > 0)
        return;
    retry(408);
}

void HxOssReplyPrivate::onFinished()
{
    if (!networkReply)
        return;
    const int status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (kind == Download && networkReply->bytesAvailable() > 0)
        onReadyRead();
    const bool brokenOff
        = kind == Download && status == 200 && !HxTransfer::isComplete(networkReply, bytesSaved);
    const bool failed = networkReply->error() != QNetworkReply::NoError || brokenOff;
    if (failed && status != 404) {
        // An answer that broke off after a 200 is a failure too, and must
        // not be saved or reported as a success.
        retry(status == 200 ? 0 : status);
        return;
    }
    finishRequest(status);
}

void HxOssReplyPrivate::retry(int code)
{
    Q_Q(HxOssReply);
    dropNetworkReply();
    saveFile.reset();
    dropWatchdog();
    state = Idle;
    qCDebug(lcOssReply).noquote() << "reconnect:  " << retryCount << hxLogUrl(requestUrl) << code;
    if (retryCount >= retryLimit) {
        retryCount = 0;
        finishRequest(code);
        return;
    }
    ++retryCount;
    switch (kind) {
    case Download:
        startDownload();
        break;
    case Upload:
        startUpload();
        break;
    case HeadCheck:
        QTimer::singleShot(headRetryIntervalMs, q, [this] { startHeadCheck(); });
        break;
    case None:
        break;
    }
}

void HxOssReplyPrivate::finishRequest(int status)
{
    retryCount = 0;
    dropNetworkReply();
    dropWatchdog();
    if (kind == Download && saveFile) {
        if (status == 200) {
            if (!HxTransfer::commitSave(*saveFile, lcOssReply))
                status = 0;
        }
        saveFile.reset();
    }
    state = Finished;
    complete(status);
}

void HxOssReplyPrivate::complete(int status)
{
    Q_Q(HxOssReply);
    switch (kind) {
    case Download:
        emit q->downloadFinished(status);
        q->deleteLater();
        break;
    case Upload:
        // Only a PUT that succeeded is checked: after a failed one, an older
        // object of that name would answer the check for a file it does not hold.
        if (status >= 200 && status < 300) {
            startHeadCheck();
            break;
        }
        emit q->uploadFinished(status);
        q->deleteLater();
        break;
    case HeadCheck:
        emit q->uploadFinished(status);
        q->deleteLater();
        break;
    case None:
        break;
    }
}

HxOssReply::HxOssReply(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxOssReplyPrivate(this))
{
}

HxOssReply::~HxOssReply() = default;

QString HxOssReply::fileName() const
{
    Q_D(const HxOssReply);
    return d->fileName;
}

QString HxOssReply::objectName() const
{
    Q_D(const HxOssReply);
    return d->objectName;
}

QString HxOssReply::objectUrl() const
{
    Q_D(const HxOssReply);
    if (isFullUrl(d->objectName))
        return d->objectName;
    return objectAddress(d->bucketName + QLatin1Char('.') + d->endPoint, d->objectName);
}

QString HxOssReply::downloadObjectUrl() const
{
    Q_D(const HxOssReply);
    if (d->domainName.isEmpty())
        return objectUrl();
    if (isFullUrl(d->objectName))
        return d->objectName;
    return objectAddress(d->domainName, d->objectName);
}

bool HxOssReply::isProgressEnabled() const
{
    Q_D(const HxOssReply);
    return d->progressEnabled;
}

void HxOssReply::setProgressEnabled(bool enabled)
{
    Q_D(HxOssReply);
    d->progressEnabled = enabled;
}

int HxOssReply::stallTimeout() const
{
    Q_D(const HxOssReply);
    return d->watchdogInterval;
}

void HxOssReply::setStallTimeout(int msec)
{
    Q_D(HxOssReply);
    d->watchdogInterval = msec;
    if (d->watchdog)
        d->watchdog->setInterval(msec);
}
