/*
 * Sends one web API request and reports its outcome through finished(), trying again after
 * failures until the retries are used up. requestWebApi() starts an attempt, whose signals lead to
 * onNetworkError() or onFinished(). Both drop the network reply, and a failure goes on to
 * failAttempt(), which either calls retry() or gives up. A transport error, broken JSON and an
 * envelope code other than 200 all count as failures.
 */
#include "hxwebreply.h"
#include "hxjson.h"
#include "hxlogurl_p.h"
#include "hxwebreply_p.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

Q_LOGGING_CATEGORY(lcWebReply, "Hx.WebReply")

HxWebReplyPrivate::HxWebReplyPrivate(HxWebReply *q)
    : q_ptr(q)
{
}

HxWebReplyPrivate *HxWebReplyPrivate::get(HxWebReply *reply)
{
    return reply ? reply->d_func() : nullptr;
}

QString HxWebReplyPrivate::methodString() const
{
    switch (method) {
    case HxWebReply::Get:
        return QStringLiteral("GET");
    case HxWebReply::Post:
        return QStringLiteral("POST");
    case HxWebReply::Put:
        return QStringLiteral("PUT");
    case HxWebReply::Delete:
        return QStringLiteral("DELETE");
    }
    return QString();
}

void HxWebReplyPrivate::requestWebApi()
{
    Q_Q(HxWebReply);
    // Needs networkReply to be null, so the handlers drop the old attempt before another one
    // starts. The manager is a QPointer and may have been destroyed while a retry was waiting.
    if (networkReply || !manager)
        return;
    switch (method) {
    case HxWebReply::Get:
        networkReply = manager->get(request);
        break;
    case HxWebReply::Post:
        networkReply = manager->post(request, body);
        break;
    case HxWebReply::Put:
        networkReply = manager->put(request, body);
        break;
    case HxWebReply::Delete:
        networkReply = manager->deleteResource(request);
        break;
    }
    // Destroying the web reply also ends an attempt in flight.
    networkReply->setParent(q);
    // The handlers capture this attempt's own pointer, because networkReply may name a later
    // attempt, or none, when they run.
    QNetworkReply *reply = networkReply;
    QObject::connect(reply, &QNetworkReply::errorOccurred, q, [this, reply] { onNetworkError(reply); });
    QObject::connect(reply, &QNetworkReply::finished, q, [this, reply] { onFinished(reply); });
}

void HxWebReplyPrivate::dropNetworkReply()
{
    Q_Q(HxWebReply);
    if (!networkReply)
        return;
    // Cutting the connections first keeps the finished signal that follows an error from being
    // handled as a second result of the same attempt. The deletion is deferred because this runs
    // inside one of the reply's own signals.
    networkReply->disconnect(q);
    networkReply->deleteLater();
    networkReply = nullptr;
}

void HxWebReplyPrivate::onNetworkError(QNetworkReply *reply)
{
    if (reply != networkReply)
        return;
    const QString errorString = reply->errorString();
    const int code = reply->error();
    dropNetworkReply();
    qCWarning(lcWebReply, "error: %s %s %s %d", qUtf8Printable(methodString()),
              qUtf8Printable(hxLogUrl(request.url())), qUtf8Printable(hxLogError(errorString, request.url())),
              code);
    failAttempt(900, errorString);
}

void HxWebReplyPrivate::onFinished(QNetworkReply *reply)
{
    Q_Q(HxWebReply);
    if (reply != networkReply)
        return;
    const QByteArray data = reply->readAll();
    dropNetworkReply();

    QJsonParseError parseError;
    const QJsonDocument document = hxParseJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(lcWebReply, "parse error: %s %s %s", qUtf8Printable(methodString()),
                  qUtf8Printable(hxLogUrl(request.url())), qUtf8Printable(parseError.errorString()));
        failAttempt(800, parseError.errorString());
        return;
    }
    const QJsonObject envelope = document.object();
    // A document that is not an object, or one without a numeric code, gives 0 here and so fails
    // too.
    const int code = envelope.value(QLatin1String("code")).toInt();
    if (code != 200) {
        const QString msg = envelope.value(QLatin1String("msg")).toString();
        qCWarning(lcWebReply, "reply error: %s %s %s %d", qUtf8Printable(methodString()),
                  qUtf8Printable(hxLogUrl(request.url())), qUtf8Printable(msg), code);
        failAttempt(code, msg);
        return;
    }
    qCInfo(lcWebReply).noquote() << methodString() << hxLogUrl(request.url());
    emit q->finished(200, envelope.value(QLatin1String("data")));
}

void HxWebReplyPrivate::failAttempt(int statusCode, const QString &errorString)
{
    Q_Q(HxWebReply);
    ++failedAttempts;
    // With retryTimes at 5, failures 1 to 5 each lead to another attempt and failure 6 is
    // reported, so up to six requests go out.
    if (failedAttempts <= retryTimes) {
        retry();
        return;
    }
    emit q->finished(statusCode, QJsonObject {{QStringLiteral("errorString"), errorString}});
}

void HxWebReplyPrivate::retry()
{
    Q_Q(HxWebReply);
    if (retryInterval < 1) {
        requestWebApi();
        return;
    }
    // Having q as the context cancels the wait when the web reply is destroyed, so the lambda
    // cannot run on a deleted object.
    QTimer::singleShot(retryInterval, Qt::PreciseTimer, q, [this] {
        qCInfo(lcWebReply, "retry: %s %s", qUtf8Printable(methodString()),
               qUtf8Printable(hxLogUrl(request.url())));
        requestWebApi();
    });
}

HxWebReply::HxWebReply(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxWebReplyPrivate(this))
{
    // The reply deletes itself once its result is out, so callers must not keep the pointer past
    // finished(). deleteLater leaves it valid while directly connected slots run.
    connect(this, &HxWebReply::finished, this, &QObject::deleteLater);
}

HxWebReply::~HxWebReply()
{
    Q_D(HxWebReply);
    // The attempt in flight is a child and goes with us; it must not call
    // back into a half-destroyed reply.
    if (d->networkReply)
        d->networkReply->disconnect(this);
}

HxWebReply::Method HxWebReply::method() const
{
    Q_D(const HxWebReply);
    return d->method;
}

int HxWebReply::retryTimes() const
{
    Q_D(const HxWebReply);
    return d->retryTimes;
}

void HxWebReply::setRetryTimes(int times)
{
    Q_D(HxWebReply);
    // Read when an attempt fails, so a change counts from the next failure on; 0 reports the first
    // failure without a retry.
    d->retryTimes = times;
}

int HxWebReply::retryInterval() const
{
    Q_D(const HxWebReply);
    return d->retryInterval;
}

void HxWebReply::setRetryInterval(int msec)
{
    Q_D(HxWebReply);
    d->retryInterval = msec;
}
