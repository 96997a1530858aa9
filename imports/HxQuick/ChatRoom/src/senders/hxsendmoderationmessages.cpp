/*
 * Sends the room's moderation changes as PUT requests and reads the broadcasts that answer them.
 * The base class does the shared work: a subclass constructor gives it the broadcast path and the
 * key table for parse(), and send() picks the URL, the body key and the manager's field for put().
 * Sending stores nothing here; a new state is seen only when parse() gets a message with the
 * matching path.
 */
#include "hxsendmoderationmessages.h"

#include "hxsendmessagemanager.h"
#include "hxwebservice.h"

#include <QUrl>

QString hxUserPath(const QString &userID)
{
    // toPercentEncoding() writes the id's UTF-8 bytes as plain ASCII, so fromLatin1() loses
    // nothing.
    return QStringLiteral("api/v1/users/") + QString::fromLatin1(QUrl::toPercentEncoding(userID));
}

HxSendModerationMessage::HxSendModerationMessage(const QString &path, const Keys &keys, QObject *parent)
    : HxSendMessage(parent)
    , m_path(path)
    , m_keys(keys)
{
}

QVariantMap HxSendModerationMessage::parse(HxSendMessageManager *manager)
{
    bool ok = false;
    const QJsonObject data = receivedData(manager, m_path, &ok);
    QVariantMap map;
    if (!ok)
        return map;
    // With the keys of HxSendBanOneMessage, {"uuid": "u7", "status": 1} becomes {userID: "u7",
    // isBanOne: 1}. A key that is absent stays absent and gets no default, so the reader can tell
    // "not sent" from 0.
    for (const auto &key : m_keys) {
        if (data.contains(key.first))
            map.insert(key.second, data.value(key.first).toVariant());
    }
    return map;
}

void HxSendModerationMessage::put(const QString &path, const QString &key, int value,
                                  const QString &failurePrefix)
{
    watchReply(HxWebService::instance()->httpPut(path, QJsonObject {{key, value}}), failurePrefix);
}

HxSendBanAllMessage::HxSendBanAllMessage(QObject *parent)
    : HxSendModerationMessage(QStringLiteral("chat/ban_all_update"),
                              {{QStringLiteral("is_banned"), QStringLiteral("isBanAll")}}, parent)
{
}

void HxSendBanAllMessage::send(HxSendMessageManager *manager)
{
    put(QStringLiteral("api/v1/banned_status"), QStringLiteral("is_banned"), manager->isBanAll(),
        QStringLiteral("httpPut api/v1/banned_status failed:"));
}

HxSendBanOneMessage::HxSendBanOneMessage(QObject *parent)
    : HxSendModerationMessage(QStringLiteral("chat/ban_one_update"),
                              {{QStringLiteral("uuid"), QStringLiteral("userID")},
                               {QStringLiteral("status"), QStringLiteral("isBanOne")}},
                              parent)
{
}

// The user is named in the URL, so the body holds the status alone. The request key is
// "speaking_status" but the broadcast brings "status": a change to one name does not carry over to
// the other.
void HxSendBanOneMessage::send(HxSendMessageManager *manager)
{
    put(hxUserPath(manager->destUserID()), QStringLiteral("speaking_status"), manager->speakingStatus(),
        QStringLiteral("httpPut api/v1/users ban failed:"));
}

HxSendBanQuestionMessage::HxSendBanQuestionMessage(QObject *parent)
    : HxSendModerationMessage(QStringLiteral("chat/ban_quize_update"),
                              {{QStringLiteral("is_ask"), QStringLiteral("isBanQuestion")}}, parent)
{
}

void HxSendBanQuestionMessage::send(HxSendMessageManager *manager)
{
    put(QStringLiteral("api/v1/ask_status"), QStringLiteral("is_ask"), manager->isAsk(),
        QStringLiteral("httpPut api/v1/ask_status failed:"));
}

HxSendSpeakIntervalMessage::HxSendSpeakIntervalMessage(QObject *parent)
    : HxSendModerationMessage(QStringLiteral("chat/speak_interval_update"),
                              {{QStringLiteral("banned_time"), QStringLiteral("speakInterval")}}, parent)
{
}

void HxSendSpeakIntervalMessage::send(HxSendMessageManager *manager)
{
    put(QStringLiteral("api/v1/banned_time"), QStringLiteral("banned_time"), manager->speakInterval(),
        QStringLiteral("httpPut api/v1/banned_time failed:"));
}

HxSendOustMessage::HxSendOustMessage(QObject *parent)
    : HxSendModerationMessage(QStringLiteral("chat/oust_update"),
                              {{QStringLiteral("uuid"), QStringLiteral("userID")},
                               {QStringLiteral("status"), QStringLiteral("isOust")}},
                              parent)
{
}

// Writes to the same user resource as HxSendBanOneMessage; only the body key "enabled" tells the
// two requests apart. The value of isEnabled() is sent as it stands, and parse() passes the
// received "status" on as isOust without converting it.
void HxSendOustMessage::send(HxSendMessageManager *manager)
{
    put(hxUserPath(manager->destUserID()), QStringLiteral("enabled"), manager->isEnabled(),
        QStringLiteral("httpPut api/v1/users oust failed:"));
}
