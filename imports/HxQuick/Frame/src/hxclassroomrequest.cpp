/*
 * Builds a web request by chained calls, sends it and judges the reply. send() gives the reply a
 * copy of the request, and handle() later applies that copy's rules: status first, then JSON type,
 * then the callback.
 */
#include "hxclassroomrequest.h"

#include <hxwebreply.h>
#include <hxwebservice.h>

#include <QDebug>
#include <QMetaObject>

HxClassroomRequest::HxClassroomRequest(bool isPost, const QString &path, const QJsonObject &body)
    : m_isPost(isPost)
    , m_path(path)
    , m_body(body)
{
}

HxClassroomRequest HxClassroomRequest::post(const QString &path, const QJsonObject &body)
{
    return HxClassroomRequest(true, path, body);
}

HxClassroomRequest HxClassroomRequest::get(const QString &path)
{
    return HxClassroomRequest(false, path, QJsonObject());
}

HxClassroomRequest &HxClassroomRequest::withoutStatusInLog()
{
    m_logStatus = false;
    return *this;
}

// Returns this object for chaining; on a temporary the reference lasts only to the end of the full
// expression. Without this call a 200 calls nothing.
HxClassroomRequest &HxClassroomRequest::expect(Expect type, Done done)
{
    m_expect = type;
    m_done = std::move(done);
    return *this;
}

bool HxClassroomRequest::send(QObject *context, Failed onFailed)
{
    HxWebService *service = HxWebService::instance();
    HxWebReply *reply
        = m_isPost ? service->httpPost(m_path, m_body) : service->httpGet(m_path, QVariantHash());
    // The queued call runs from the context's event loop after send() has returned, and is dropped
    // if the context is destroyed first.
    if (!reply) {
        // No reply will ever come: tell the page now instead of leaving its
        // loading overlay turning for ever.
        if (onFailed)
            QMetaObject::invokeMethod(context, onFailed, Qt::QueuedConnection);
        return false;
    }
    // The request is often a temporary, gone before the reply finishes, so the lambda needs its
    // own copy.
    const HxClassroomRequest rules = *this;
    QObject::connect(reply, &HxWebReply::finished, context,
                     [rules, onFailed](int statusCode, const QJsonValue &data) {
                         rules.handle(statusCode, data, onFailed);
                     });
    return true;
}

void HxClassroomRequest::handle(int statusCode, const QJsonValue &data, const Failed &onFailed) const
{
    const QString what = (m_isPost ? QStringLiteral("httpPost ") : QStringLiteral("httpGet ")) + m_path;
    // Only 200 counts as success; a 201 or 204 also takes the failure path.
    if (statusCode != 200) {
        if (m_logStatus)
            qDebug().noquote() << what << "failed:" << statusCode;
        else
            qDebug().noquote() << what << "failed";
        if (onFailed)
            onFailed();
        return;
    }
    if (m_expect == Expect::Nothing)
        return;
    if (m_expect == Expect::Object && !data.isObject()) {
        qDebug().noquote() << what << "data is not object";
        return;
    }
    if (m_expect == Expect::Array && !data.isArray()) {
        qDebug().noquote() << what << "data is not array";
        return;
    }
    if (m_done)
        m_done(data);
}
