#include "hxtransfer_p.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QSaveFile>

namespace HxTransfer {

void dropReply(QPointer<QNetworkReply> &reply, QObject *receiver)
{
    if (!reply)
        return;
    QNetworkReply *dropped = reply;
    reply.clear();
    dropped->disconnect(receiver);
    dropped->abort();
    dropped->deleteLater();
}

void dropWatchdog(std::unique_ptr<QTimer> &watchdog, QObject *receiver)
{
    if (!watchdog)
        return;
    QTimer *timer = watchdog.release();
    timer->stop();
    timer->disconnect(receiver);
    timer->deleteLater();
}

void saveReadyData(QNetworkReply *reply, QSaveFile &file, qint64 &bytesSaved, LogCategory category)
{
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly))
        qCWarning(category).noquote() << "cannot write" << file.fileName() << file.errorString();
    const QByteArray data = reply->readAll();
    bytesSaved += data.size();
    if (file.isOpen())
        file.write(data);
}

bool commitSave(QSaveFile &file, LogCategory category)
{
    // An empty body is an empty file, not the file that was there before.
    if (!file.isOpen())
        file.open(QIODevice::WriteOnly);
    if (file.commit())
        return true;
    qCWarning(category).noquote() << "cannot save" << file.fileName() << file.errorString();
    return false;
}

bool isComplete(QNetworkReply *reply, qint64 bytesReceived)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A compressed body is longer once Qt has inflated it.
    if (!length.isValid() || reply->hasRawHeader("Content-Encoding"))
        return true;
    return bytesReceived == length.toLongLong();
}

} // namespace HxTransfer
