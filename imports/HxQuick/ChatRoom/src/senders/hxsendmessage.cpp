/*
 * Holds the helpers the senders share. On the way out, contentArray() checks the editor's text,
 * publish() wraps the data with its path for MQTT, and watchReply() logs a web request that fails.
 * On the way in, receivedData() takes the data object from the manager and uses the path to decide
 * whether the message belongs to the calling parser. The fields of a message stay in the manager,
 * which each helper that needs them is given.
 */
#include "hxsendmessage.h"

#include "hxmqttservice.h"
#include "hxsendmessagemanager.h"
#include "hxwebreply.h"

#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSendMessage, "Hx.ChatRoom.Message")

class HxSendMessagePrivate
{
public:
    explicit HxSendMessagePrivate(HxSendMessage *q)
        : q_ptr(q)
    {
    }
    HxSendMessage *const q_ptr;
};

HxSendMessage::HxSendMessage(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxSendMessagePrivate(this))
{
}

HxSendMessage::~HxSendMessage() = default;

QJsonObject HxSendMessage::receivedData(HxSendMessageManager *manager, const QString &ownPath, bool *ok)
{
    *ok = false;
    // Straight from receive(), with every board message: nothing to unwrap.
    QString path;
    QJsonObject parts;
    if (manager->receivedParts(&path, &parts)) {
        if (path != ownPath)
            return {};
        *ok = true;
        return parts;
    }
    const QJsonObject message = manager->receivedMessage();
    // A message without "path" is accepted on its "data" alone; a "path" that is no string reads
    // as empty text and so fails against a real ownPath.
    if (message.contains(QLatin1String("path")) && message.value(QLatin1String("path")).toString() != ownPath)
        return {};
    const QJsonValue data = message.value(QLatin1String("data"));
    if (!data.isObject())
        return {};
    *ok = true;
    return data.toObject();
}

void HxSendMessage::publish(const QString &topic, const QString &path, const QJsonObject &data)
{
    // QJsonObject keeps its keys sorted, so the text has them in ascending order.
    const QJsonObject envelope {{QStringLiteral("path"), path}, {QStringLiteral("data"), data}};
    const QString payload = QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
    // The topic is one setting of the service: set it right before publishing.
    HxMqttService *service = HxMqttService::instance();
    service->setMessageTopic(topic);
    service->publish(payload);
}

void HxSendMessage::watchReply(HxWebReply *reply, const QString &failurePrefix)
{
    if (!reply)
        return;
    // With this as context, the connection ends when the sender is destroyed. The prefix is
    // captured by value because the caller's string may be gone when the reply ends.
    connect(reply, &HxWebReply::finished, this, [failurePrefix](int statusCode, const QJsonValue &) {
        if (statusCode != 200)
            qCDebug(lcSendMessage).noquote() << failurePrefix << statusCode;
    });
}

bool HxSendMessage::contentArray(const QString &messageBody, QJsonArray *content)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(messageBody.toUtf8(), &error);
    // Covers both broken text and valid JSON of another kind, such as {"a":1}; *content is then
    // left untouched. An empty array passes.
    if (!document.isArray()) {
        qCDebug(lcSendMessage) << "message not sent: its content is not a JSON array:"
                               << (error.error != QJsonParseError::NoError
                                       ? error.errorString()
                                       : QStringLiteral("another JSON value"));
        return false;
    }
    *content = document.array();
    return true;
}
