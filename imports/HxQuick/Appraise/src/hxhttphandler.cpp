/*
 * Sends the two requests through the shared web service and turns their replies into signals. Each
 * request connects its reply to a handler method, which checks the status first and then emits the
 * result. A failed start is reported as false, while a failed query for the last time is only
 * logged.
 */
#include "hxhttphandler.h"

#include <hxwebreply.h>
#include <hxwebservice.h>

#include <QDebug>
#include <QJsonObject>

class HxHttpHandlerPrivate
{
public:
    explicit HxHttpHandlerPrivate(HxHttpHandler *q)
        : q_ptr(q)
    {
    }

    HxHttpHandler *const q_ptr;
};

HxHttpHandler::HxHttpHandler(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxHttpHandlerPrivate(this))
{
}

// Defined here because the scoped pointer needs the complete private class to delete it.
HxHttpHandler::~HxHttpHandler() = default;

void HxHttpHandler::startAppraise()
{
    HxWebReply *reply = HxWebService::instance()->httpGet(QStringLiteral("api/v1/appraise_start"), {});
    // The queued call emits after this method has returned, so callers get the result later, as
    // with a real reply.
    if (!reply) {
        // No reply will come: say so now rather than never.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT startAppraiseResult(false); }, Qt::QueuedConnection);
        return;
    }
    // With this object as the context, the connection ends when the handler is destroyed, so a
    // late reply cannot reach it.
    connect(reply, &HxWebReply::finished, this,
            [this](int statusCode, const QJsonValue &) { handleStartAppraiseReply(statusCode); });
}

void HxHttpHandler::getLastAppraiseTime()
{
    HxWebReply *reply = HxWebService::instance()->httpGet(QStringLiteral("api/v1/appraise_last"), {});
    if (!reply)
        return;
    connect(reply, &HxWebReply::finished, this, &HxHttpHandler::handleLastAppraiseTimeReply);
}

void HxHttpHandler::handleLastAppraiseTimeReply(int statusCode, const QJsonValue &data)
{
    if (statusCode != 200) {
        qDebug() << "httpGet api/v1/appraise_last failed:" << statusCode;
        return;
    }
    if (!data.isObject()) {
        qDebug() << "httpGet api/v1/appraise_last  data is not object";
        return;
    }
    // A value that is not a string reads as no earlier round.
    Q_EMIT getLastAppraiseTimeResult(data.toObject().value(QLatin1String("create_time")).toString());
}

void HxHttpHandler::handleStartAppraiseReply(int statusCode)
{
    if (statusCode != 200) {
        qDebug() << "httpGet api/v1/appraise_start failed:" << statusCode;
        Q_EMIT startAppraiseResult(false);
        return;
    }
    Q_EMIT startAppraiseResult(true);
}
