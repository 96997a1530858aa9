/*
 * Holds the state of one download: the address and target, the current reply, the save file, the
 * watchdog and the retry count. The reply's and the timer's signals drive its methods, which
 * report through the signals of the public task.
 */
#pragma once

#include "hxdownloadtask.h"
#include "hxtransfer_p.h"

#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// A QObject of its own: the receiver of the network signals.
class HxDownloadTaskPrivate : public QObject
{
    Q_DECLARE_PUBLIC(HxDownloadTask)

public:
    enum State { Created, InFlight, Done };

    explicit HxDownloadTaskPrivate(HxDownloadTask *q);
    ~HxDownloadTaskPrivate() override;

    static HxDownloadTaskPrivate *get(HxDownloadTask *task) { return task->d_func(); }

    void start();
    void onReadyRead();
    void onProgress(qint64 done, qint64 total);
    void onWatchdog();
    void onFinished();
    void retry(int code);
    void renameAfterServer(const QByteArray &disposition);
    void dropNetworkReply() { HxTransfer::dropReply(networkReply, this); }
    void dropWatchdog() { HxTransfer::dropWatchdog(watchdog, this); }

    static QString serverFileName(const QByteArray &disposition);

    HxDownloadTask *const q_ptr;
    // The access manager belongs to the download manager; as guarded pointers, this and the reply
    // read as null once their object is deleted.
    QPointer<QNetworkAccessManager> manager;
    QPointer<QNetworkReply> networkReply;
    std::unique_ptr<QTimer> watchdog;
    std::unique_ptr<HxTransfer::SaveFile> saveFile;
    QString filePath;
    QString url;
    QString reportedName;
    bool progressEnabled = false;
    // Counts attempts with the first one included, hence the start at 1.
    int retryCounter = 1;
    int retryLimit = 5;
    State state = Created;
    qint64 bytesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesSaved = 0;
    int watchdogInterval = 60000;
    bool stopped = false;
};
