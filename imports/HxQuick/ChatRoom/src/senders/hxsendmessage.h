#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QScopedPointer>
#include <QVariantMap>

class HxSendMessageManager;
class HxSendMessagePrivate;
class HxWebReply;

// One wire format of room messages: send() performs the outgoing request
// from the manager's fields, parse() turns the manager's receivedMessage
// into the flat map the lists and the QML read. The protected helpers are
// the forms all of them share.
class HxSendMessage : public QObject
{
    Q_OBJECT
public:
    explicit HxSendMessage(QObject *parent = nullptr);
    ~HxSendMessage() override;

    virtual void send(HxSendMessageManager *manager) = 0;
    virtual QVariantMap parse(HxSendMessageManager *manager) = 0;

protected:
    // The "data" object of the received message when its "path" is ownPath
    // (or it has none); ok is false for another path or when "data" is no
    // object: the parser then returns an empty map.
    static QJsonObject receivedData(HxSendMessageManager *manager, const QString &ownPath, bool *ok);
    // {"path", "data"} as compact JSON with ascending keys, published on the
    // topic set just before (QoS 2).
    static void publish(const QString &topic, const QString &path, const QJsonObject &data);
    // Logs "<failurePrefix> <code>" when the reply ends with another code
    // than 200; the lists change only with the server's MQTT broadcast.
    void watchReply(HxWebReply *reply, const QString &failurePrefix);
    // The text editor's content (a JSON array text); false, logged, for any
    // other text: such a message is not sent at all.
    static bool contentArray(const QString &messageBody, QJsonArray *content);

private:
    Q_DECLARE_PRIVATE(HxSendMessage)
    QScopedPointer<HxSendMessagePrivate> d_ptr;
};
