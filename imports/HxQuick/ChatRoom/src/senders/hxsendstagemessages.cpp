/*
 * Handles raised hands, microphone exchanges and call reports. An exchange is published at once
 * over MQTT, while the other two go over HTTP and continue in reply handlers. Hand changes are
 * posted one at a time, with only the latest value waiting. A call report first asks the server
 * for its record, and checked() then decides whether and with which student postCall() sends it.
 * The handlers have the sender as their context, so they stop when it is destroyed.
 */
#include "hxsendstagemessages.h"

#include "hxsendmessagemanager.h"
#include "hxwebreply.h"
#include "hxwebservice.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCallReport, "Hx.ChatRoom.Call")

namespace {

const QString handsupPath = QStringLiteral("call/handsup");
const QString exchangePath = QStringLiteral("chat/exchange_microphone_create");
const QString callStatusPath = QStringLiteral("call/status");

// Each name is both the data key and the map key. A field added to the exchange's send() must be
// added here too, or parse() will drop it.
const char *const exchangeFields[]
    = {"userName", "userID", "userType", "destUserName", "destUserID", "destUserType", "exchangeStatus"};

struct CallReport
{
    int isCall = 0;
    QString name;
    QString userID;
};

void postCall(QObject *context, const CallReport &report)
{
    const QJsonObject body {{QStringLiteral("call_status"), report.isCall},
                            {QStringLiteral("nickname"), report.name},
                            {QStringLiteral("uuid"), report.userID}};
    HxWebReply *reply = HxWebService::instance()->httpPost(QStringLiteral("api/v1/set_call"), body);
    if (!reply)
        return;
    // A free function cannot use the protected watchReply(), so the failure is logged here in the
    // same way.
    QObject::connect(reply, &HxWebReply::finished, context, [](int statusCode, const QJsonValue &) {
        if (statusCode != 200)
            qCDebug(lcCallReport).noquote() << "httpPost api/v1/set_call failed:" << statusCode;
    });
}

// What the server's record of calls says about this report: ending one is
// reported only while a call is on record, and then names its student.
void checked(QObject *context, CallReport report, const QJsonObject &data)
{
    if (!data.contains(QLatin1String("active")))
        return;
    // No call on record: a start (isCall 1) is posted with its own name and id, and an end (isCall
    // 0) is dropped.
    if (!data.value(QLatin1String("active")).toBool()) {
        if (report.isCall == 1)
            postCall(context, report);
        return;
    }
    // With a call on record, "handing" has to be an object even for a start, which does not use
    // its fields; otherwise nothing is posted.
    const QJsonValue handing = data.value(QLatin1String("handing"));
    if (!handing.isObject())
        return;
    // The record replaces the caller's values: an end for "u2" while the record has student_uuid
    // "u7" is posted for "u7". The report is a copy, so the caller's stays unchanged.
    if (report.isCall == 0) {
        report.userID = handing.toObject().value(QLatin1String("student_uuid")).toString();
        report.name = handing.toObject().value(QLatin1String("student_nickname")).toString();
    }
    postCall(context, report);
}

} // namespace

void HxSendHandsupMessage::send(HxSendMessageManager *manager)
{
    // One request at a time keeps the statuses in order. A newer value overwrites the waiting one:
    // 1, 0, 1 in quick succession posts 1 and then 1, and the 0 is never sent.
    if (m_posting) {
        m_waiting = manager->isHandsup();
        return;
    }
    post(manager->isHandsup());
}

void HxSendHandsupMessage::post(int status)
{
    HxWebReply *reply = HxWebService::instance()->httpPost(
        QStringLiteral("api/v1/set_handsup"), QJsonObject {{QStringLiteral("handsup_status"), status}});
    // Without a reply m_posting stays null, so the next send() posts at once instead of waiting
    // for an end that never comes.
    if (!reply)
        return;
    watchReply(reply, QStringLiteral("httpPost api/v1/set_handsup failed:"));
    m_posting = reply;
    connect(reply, &HxWebReply::finished, this, [this, reply] {
        if (m_posting != reply)
            return;
        // Cleared before post() sets it again for the next request. The status code is not looked
        // at, so a waiting value goes out even when the request before it failed.
        m_posting = nullptr;
        // A value below 0 means that nothing waits, so a status has to be 0 or more to be sent
        // from here.
        if (m_waiting < 0)
            return;
        const int next = m_waiting;
        m_waiting = -1;
        post(next);
    });
}

QVariantMap HxSendHandsupMessage::parse(HxSendMessageManager *manager)
{
    bool ok = false;
    const QJsonObject data = receivedData(manager, handsupPath, &ok);
    QVariantMap map;
    if (ok && data.contains(QLatin1String("handsup_status")))
        map.insert(QStringLiteral("isHandsup"), data.value(QLatin1String("handsup_status")).toVariant());
    return map;
}

void HxSendExchangeMicrophoneMessage::send(HxSendMessageManager *manager)
{
    // Names both sides: the current user from the kernel, and the other from the manager's dest
    // fields.
    const QJsonObject data {{QStringLiteral("userName"), manager->userName()},
                            {QStringLiteral("userID"), manager->userID()},
                            {QStringLiteral("userType"), manager->userType()},
                            {QStringLiteral("destUserName"), manager->destUserName()},
                            {QStringLiteral("destUserID"), manager->destUserID()},
                            {QStringLiteral("destUserType"), manager->destUserType()},
                            {QStringLiteral("exchangeStatus"), manager->exchangeStatus()}};
    publish(QStringLiteral("sys_") + manager->roomID(), exchangePath, data);
}

QVariantMap HxSendExchangeMicrophoneMessage::parse(HxSendMessageManager *manager)
{
    bool ok = false;
    const QJsonObject data = receivedData(manager, exchangePath, &ok);
    QVariantMap map;
    if (!ok)
        return map;
    for (const char *field : exchangeFields) {
        if (data.contains(QLatin1String(field)))
            map.insert(QLatin1String(field), data.value(QLatin1String(field)).toVariant());
    }
    return map;
}

void HxSendCallMessage::send(HxSendMessageManager *manager)
{
    // Copied now because the manager's fields may be set for another exchange before the reply
    // ends.
    const CallReport report {manager->isCall(), manager->destUserName(), manager->destUserID()};
    HxWebReply *reply = HxWebService::instance()->httpGet(QStringLiteral("api/v1/check_calling"));
    if (!reply)
        return;
    connect(reply, &HxWebReply::finished, this, [this, report](int statusCode, const QJsonValue &data) {
        if (statusCode != 200) {
            qCDebug(lcCallReport).noquote() << "httpGet api/v1/check_calling failed:" << statusCode;
            return;
        }
        // A 200 with any other kind of body ends the report without a post.
        if (data.isObject())
            checked(this, report, data.toObject());
    });
}

QVariantMap HxSendCallMessage::parse(HxSendMessageManager *manager)
{
    // Reads the joined message but keeps the rules of receivedData(): a missing path is accepted,
    // and a foreign one or a "data" that is no object gives an empty map.
    const QJsonObject message = manager->receivedMessage();
    QVariantMap map;
    if (message.contains(QLatin1String("path"))
        && message.value(QLatin1String("path")).toString() != callStatusPath)
        return map;
    const QJsonValue data = message.value(QLatin1String("data"));
    if (!data.isObject())
        return map;
    const QJsonObject object = data.toObject();
    // Copies a key under its map name if present: {"uuid": "u7", "call_status": 1} becomes
    // {userID: "u7", isCall: 1}.
    const auto copy = [&](const char *key, const char *to) {
        if (object.contains(QLatin1String(key)))
            map.insert(QLatin1String(to), object.value(QLatin1String(key)).toVariant());
    };
    copy("uuid", "userID");
    copy("nickname", "userName");
    copy("call_status", "isCall");
    return map;
}
