/*
 * Carries one object transfer over HTTP: a start method sends the request, the reply's signals and
 * the watchdog drive the handlers, and a failed answer other than 404 goes through retry() until
 * finishRequest() and complete() report a status. `kind` picks the path through them, and an
 * upload answered with 2xx runs on as a HeadCheck before it is reported. Manager, names and
 * settings must be filled in before a start method is called, which does nothing without a manager
 * or while a reply is running.
 */
#pragma once

#include "hxossreply.h"
#include "hxtransfer_p.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// A QObject of its own so that it receives the network signals and is
// disconnected from them whatever happens to the public reply.
class HxOssReplyPrivate : public QObject
{
    Q_DECLARE_PUBLIC(HxOssReply)

public:
    enum Kind { None, Download, Upload, HeadCheck };
    enum State { Idle, InFlight, Finished };

    explicit HxOssReplyPrivate(HxOssReply *q);
    ~HxOssReplyPrivate() override;

    static HxOssReplyPrivate *get(HxOssReply *reply) { return reply->d_func(); }

    void startDownload();
    void startUpload();
    void startHeadCheck();
    bool openForUpload(QFile &file, QByteArray *md5) const;
    void failUploadLater(int status);

    void onReadyRead();
    void onProgress(qint64 done, qint64 total);
    void onWatchdog();
    void onFinished();
    void retry(int code);
    void finishRequest(int status);
    void complete(int status);

    QNetworkRequest signedRequest(const QByteArray &method, const QUrl &url,
                                  const QByteArray &contentMd5 = {},
                                  const QByteArray &contentType = {}) const;
    void createWatchdog()
    {
        HxTransfer::createWatchdog(watchdog, watchdogInterval, this, &HxOssReplyPrivate::onWatchdog);
    }
    void dropNetworkReply() { HxTransfer::dropReply(networkReply, this); }
    void dropWatchdog() { HxTransfer::dropWatchdog(watchdog, this); }

    static QString dateText();

    HxOssReply *const q_ptr;
    QPointer<QNetworkAccessManager> manager;
    QPointer<QNetworkReply> networkReply;
    std::unique_ptr<QTimer> watchdog;
    std::unique_ptr<HxTransfer::SaveFile> saveFile;
    QUrl requestUrl;
    QString fileName;
    QString objectName;
    QString endPoint;
    QString accessId;
    QString bucketName;
    QString accessSecret;
    QString domainName;
    bool progressEnabled = false;
    // Starting at 1, the first request and four retries reach the limit of 5; finishRequest() sets
    // 0, so a HeadCheck after an upload gets five retries.
    int retryCount = 1;
    int retryLimit = 5;
    int watchdogInterval = 60000;
    Kind kind = None;
    State state = Idle;
    qint64 bytesTotal = 0;
    qint64 bytesDone = 0;
    // Bytes read from the reply for the save file, unlike bytesDone, which comes from the progress
    // signal; isComplete() compares this one with Content-Length.
    qint64 bytesSaved = 0;
};
