/*
 * Holds what one web request needs across its attempts: the request, method and body are kept here
 * so that a retry can send them again unchanged.
 */
#pragma once

#include "hxwebreply.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

class HxWebReplyPrivate
{
    Q_DECLARE_PUBLIC(HxWebReply)

public:
    explicit HxWebReplyPrivate(HxWebReply *q);

    static HxWebReplyPrivate *get(HxWebReply *reply);

    void requestWebApi();
    QString methodString() const;

    void onNetworkError(QNetworkReply *reply);
    void onFinished(QNetworkReply *reply);
    void failAttempt(int statusCode, const QString &errorString);
    void retry();
    void dropNetworkReply();

    HxWebReply *const q_ptr;
    QPointer<QNetworkAccessManager> manager;
    QNetworkRequest request;
    HxWebReply::Method method = HxWebReply::Get;
    QByteArray body;
    int retryTimes = 5;
    int failedAttempts = 0;
    int retryInterval = 750;
    /* Null between attempts; while it is set, a further requestWebApi() returns without sending. */
    QNetworkReply *networkReply = nullptr;
};
