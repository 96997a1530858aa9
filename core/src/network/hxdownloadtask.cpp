/*
 * Downloads one URL into a file, with retries and a watchdog against stalls. start() opens the
 * save file and sends the request; arriving data goes through onReadyRead() into that file, and
 * onFinished() either commits it or calls retry(), which drops the attempt and calls start()
 * again. Each attempt begins with a new save file and zeroed counters. The finished signal carries
 * 200 only after a commit, and it also schedules the task's deletion.
 */
#include "hxdownloadtask.h"
#include "hxdownloadtask_p.h"
#include "hxlogurl_p.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDownloadTask, "Hx.DownloadTask")

HxDownloadTaskPrivate::HxDownloadTaskPrivate(HxDownloadTask *q)
    : q_ptr(q)
{
}

HxDownloadTaskPrivate::~HxDownloadTaskPrivate()
{
    dropNetworkReply();
    watchdog.reset();
}

void HxDownloadTaskPrivate::start()
{
    // One attempt at a time: retry() has to drop the old reply before it calls this, and a stopped
    // task does not start again.
    if (networkReply || stopped || !manager)
        return;
    state = InFlight;
    reportedName = filePath;
    saveFile.reset(new HxTransfer::SaveFile(filePath));
    bytesDone = bytesTotal = bytesSaved = 0;
    networkReply = manager->get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
    HxTransfer::createWatchdog(watchdog, watchdogInterval, this, &HxDownloadTaskPrivate::onWatchdog);
    connect(networkReply, &QNetworkReply::downloadProgress, this, &HxDownloadTaskPrivate::onProgress);
    connect(networkReply, &QNetworkReply::readyRead, this, &HxDownloadTaskPrivate::onReadyRead);
    connect(networkReply, &QNetworkReply::finished, this, &HxDownloadTaskPrivate::onFinished);
}

void HxDownloadTaskPrivate::onReadyRead()
{
    // The watchdog rests while data is written and then starts over, so it measures only the
    // silence between arrivals.
    if (watchdog)
        watchdog->stop();
    if (state == Done || !networkReply)
        return;
    HxTransfer::saveReadyData(networkReply, *saveFile, bytesSaved, lcDownloadTask);
    if (watchdog)
        watchdog->start();
}

void HxDownloadTaskPrivate::onProgress(qint64 done, qint64 total)
{
    Q_Q(HxDownloadTask);
    // Qt reports a total of -1 when the length is unknown; the counters then stay at 0 and no
    // percentage is sent. With 512 of 2048 bytes done, the signal carries "25".
    if (done <= 0 || total <= 0)
        return;
    bytesDone = done;
    bytesTotal = total;
    if (progressEnabled)
        emit q->progress(QString::number(done * 100 / total));
}

void HxDownloadTaskPrivate::onWatchdog()
{
    qCInfo(lcDownloadTask).noquote() << "slotConnectTimeout:  " << filePath;
    // Everything has arrived, so the outcome is left to onFinished(). The total must be above 0,
    // or the initial 0 == 0 would pass for a complete download.
    if (bytesDone == bytesTotal && bytesTotal > 0)
        return;
    retry(408);
}

void HxDownloadTaskPrivate::onFinished()
{
    Q_Q(HxDownloadTask);
    if (!networkReply)
        return;
    // Without an HTTP answer, as when the connection fails, the attribute is empty and the status
    // becomes 0.
    const int status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The last bytes must be counted in bytesSaved before isComplete() is given that number below.
    if (networkReply->bytesAvailable() > 0)
        onReadyRead();
    const bool failed = networkReply->error() != QNetworkReply::NoError;
    if (failed || status != 200 || !HxTransfer::isComplete(networkReply, bytesSaved)) {
        // An answer that broke off after a 200 is a failure too, and must not
        // be reported as a success.
        retry(status == 200 ? 0 : status);
        return;
    }
    retryCounter = 0;
    // A failed commit is not retried: the task ends here and reports code 0.
    if (!HxTransfer::commitSave(*saveFile, lcDownloadTask)) {
        dropNetworkReply();
        saveFile.reset();
        dropWatchdog();
        state = Done;
        emit q->finished(reportedName, 0);
        return;
    }
    const QByteArray disposition = networkReply->rawHeader("Content-Disposition");
    qCInfo(lcDownloadTask) << "changedFilename:   " << networkReply->hasRawHeader("Content-Disposition");
    if (networkReply->hasRawHeader("Content-Disposition"))
        renameAfterServer(disposition);
    dropNetworkReply();
    saveFile.reset();
    dropWatchdog();
    state = Done;
    emit q->finished(reportedName, 200);
}

void HxDownloadTaskPrivate::retry(int code)
{
    Q_Q(HxDownloadTask);
    dropNetworkReply();
    saveFile.reset();
    dropWatchdog();
    qCInfo(lcDownloadTask).noquote() << "reconnect:  " << retryCounter << hxLogUrl(url) << code;
    // The counter starts at 1 and the limit is 5, so an address that keeps failing gets five
    // attempts: the first one and four retries.
    if (retryCounter < retryLimit) {
        ++retryCounter;
        start();
        return;
    }
    retryCounter = 0;
    emit q->finished(reportedName, code);
}

QString HxDownloadTaskPrivate::serverFileName(const QByteArray &disposition)
{
    // Decoding comes first, so that an encoded separator such as %2F is already a slash when the
    // path is cut off below. A header of attachment; filename="a b.txt" ends as ab.txt, since
    // whitespace is removed as well.
    QString value = QUrl::fromPercentEncoding(disposition);
    value.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!value.contains(QLatin1String("filename"), Qt::CaseInsensitive))
        return QString();
    const QLatin1String utf8Marker("UTF-8''");
    const int marker = value.lastIndexOf(utf8Marker);
    QString name
        = marker >= 0 ? value.mid(marker + utf8Marker.size()) : value.mid(value.lastIndexOf('=') + 1);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    // The server names a file, not a place: anything before the last
    // separator would lead out of the target's folder.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

void HxDownloadTaskPrivate::renameAfterServer(const QByteArray &disposition)
{
    const QString serverName = serverFileName(disposition);
    const QFileInfo saved(filePath);
    if (serverName.isEmpty() || !saved.exists())
        return;
    const int dot = serverName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? serverName.left(dot) : serverName;
    const QString extension = dot >= 0 ? serverName.mid(dot) : QString();
    const QDir folder = saved.dir();
    QString newName;
    // The number is always added: report.pdf becomes report-1.pdf, or report-2.pdf if that exists.
    // The split is at the last dot, so a.tar.gz becomes a.tar-1.gz.
    for (int n = 1;; ++n) {
        newName = base + QLatin1Char('-') + QString::number(n) + extension;
        if (!folder.exists(newName))
            break;
    }
    if (newName == saved.fileName())
        return;
    const QString newPath = saved.path() + QLatin1Char('/') + newName;
    if (QFile::rename(filePath, newPath))
        reportedName = newPath;
    else
        qCInfo(lcDownloadTask).noquote() << "changed name - rename failed!!" << filePath << newPath;
}

HxDownloadTask::HxDownloadTask(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxDownloadTaskPrivate(this))
{
    // The deletion waits for the event loop, so receivers of finished can still use the task but
    // must not keep a pointer to it.
    connect(this, &HxDownloadTask::finished, this, &QObject::deleteLater);
}

HxDownloadTask::~HxDownloadTask() = default;

void HxDownloadTask::stopDownload()
{
    Q_D(HxDownloadTask);
    d->retryCounter = 0;
    d->stopped = true;
    // What has arrived is dropped; the target file keeps what it held.
    d->saveFile.reset();
    d->dropNetworkReply();
    d->dropWatchdog();
}

int HxDownloadTask::stallTimeout() const
{
    Q_D(const HxDownloadTask);
    return d->watchdogInterval;
}

void HxDownloadTask::setStallTimeout(int msec)
{
    Q_D(HxDownloadTask);
    // Kept for the next attempt, whose watchdog start() creates with it; a watchdog that already
    // exists takes the change at once.
    d->watchdogInterval = msec;
    if (d->watchdog)
        d->watchdog->setInterval(msec);
}
