#pragma once

#include "mivonlivecore_export.h"

#include <QJsonValue>
#include <QObject>
#include <QScopedPointer>

#include <memory>

class HxWebReplyPrivate;

// One request to the web API, made by HxWebService. It retries failed
// attempts, unwraps the server's {"code", "msg", "data"} envelope and emits
// finished() exactly once, then deletes itself; callers never delete it.
//
// finished(statusCode, data):
//   200                 the envelope's "code" was 200; data is its "data"
//   the server's code   the envelope's "code" was another value
//   800                 the body was not valid JSON
//   900                 the request failed on the network or with an HTTP error
// Failures carry {"errorString": text} and are reported only after the last
// allowed attempt.
class MIVONLIVECORE_EXPORT HxWebReply : public QObject
{
    Q_OBJECT

public:
    enum Method { Get, Post, Put, Delete };

    explicit HxWebReply(QObject *parent = nullptr);
    ~HxWebReply() override;

    Method method() const;

    // How many failed attempts are retried (5), and the pause before each
    // retry in milliseconds (750; below 1 retries at once). Change them right
    // after receiving the reply, before control returns to the event loop.
    int retryTimes() const;
    void setRetryTimes(int times);
    int retryInterval() const;
    void setRetryInterval(int msec);

Q_SIGNALS:
    void finished(int statusCode, const QJsonValue &data);

private:
    Q_DECLARE_PRIVATE(HxWebReply)
    QScopedPointer<HxWebReplyPrivate> d_ptr;
};
