#pragma once

#include "hxwebrequest.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

class HxWebRequestPrivate
{
    Q_DECLARE_PUBLIC(HxWebRequest)

public:
    explicit HxWebRequestPrivate(HxWebRequest *q);
    virtual ~HxWebRequestPrivate();

    void writeChunk();
    void replyFinished();
    // The redirect target to follow, or an invalid URL after logging why.
    QUrl redirectTarget();
    // Closes and removes the output file and drops the attempt's objects.
    void endAttempt(bool removeFile);
    void fail(bool removeFile, HxUtils::FailureCause why);
    HxUtils::FailureCause causeOf(QNetworkReply::NetworkError error, int status) const;
    void checkWaiting();
    void succeed();

    HxWebRequest *q_ptr;
    QNetworkAccessManager *manager = nullptr;
    // The caller's manager, which outlives the attempts; when unset each
    // attempt makes (and drops) its own.
    QPointer<QNetworkAccessManager> sharedManager;
    std::unique_ptr<QFile> file;
    // Of the bytes written, so the finished file need not be read again to
    // check it.
    QCryptographicHash digest {QCryptographicHash::Md5};
    QTimer timer;
    qint64 received = 0;
    qint64 receivedAtLastTick = 0;
    bool finished = false;
    QPointer<QNetworkReply> reply;
    bool redirected = false;
    QString md5;
    QUrl url;
    QString savePath;
    bool checkMd5 = false;
    int timeout = 30000;
    HxUtils::FailureCause cause = HxUtils::UnknownCause;
    QTimer waitingTimer;
    QElapsedTimer sinceData;
    int waitingNoticeMs = 5000;
    bool waiting = false;
};
