#pragma once

#include "mmq_export.h"
#include "mmqmessage.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QScopedPointer>
#include <QString>

#include <memory>

namespace MMQ {
Q_NAMESPACE_EXPORT(MMQ_EXPORT)

// What error() reports. ConnectionRefusedError keeps its value 65539 for
// every broker refusal (bad credentials, not authorised, identifier rejected,
// unsupported protocol, server unavailable): after it, reconnecting with the
// same settings cannot succeed.
enum ClientError {
    UnknownError = 0,
    // The broker's host name could not be resolved.
    HostNotFoundError = 1,
    // The connection could not be opened, or it ended before the broker
    // answered the connect request.
    TransportError = 2,
    // An established connection ended without disconnectFromHost().
    ConnectionLostError = 3,
    ConnectionRefusedError = 0x10003,
};
Q_ENUM_NS(ClientError)

class ClientPrivate;

// An MQTT 3.1.1 client over libmosquitto. The network work runs on a thread
// of the client's own; every signal is emitted on the thread the client
// lives in, in the order the events happened, from that thread's event loop.
// received() and published() may come up to about 8 ms late, so that a
// stream of messages wakes that loop once per batch rather than once each.
//
// connectToHost() and disconnectFromHost() return at once; the outcome comes
// as connected(), disconnected() and error(). While autoReconnect() is on, a
// connection that fails or breaks is tried again after 1, 2, 4 and then every
// 8 seconds, and each successful (re)connection emits connected() again.
// Subscriptions are the broker's business: a caller that wants them after a
// reconnection subscribes again on connected().
class MMQ_EXPORT Client : public QObject
{
    Q_OBJECT
public:
    explicit Client(const QHostAddress &host = QHostAddress(QHostAddress::LocalHost), quint16 port = 1883,
                    QObject *parent = nullptr);
    ~Client() override;

    // The client connects to the host name when one is set, else to the
    // address. Settings take effect at the next connection attempt.
    QHostAddress host() const;
    void setHost(const QHostAddress &host);
    QString hostName() const;
    void setHostName(const QString &hostName);
    quint16 port() const;
    void setPort(quint16 port);

    // A random "mmq-..." identifier until one is set.
    QString clientId() const;
    void setClientId(const QString &clientId);
    QString username() const;
    void setUsername(const QString &username);
    QByteArray password() const;
    void setPassword(const QByteArray &password);

    // Seconds; 60 by default.
    quint16 keepAlive() const;
    void setKeepAlive(quint16 seconds);
    // On by default.
    bool cleanSession() const;
    void setCleanSession(bool cleanSession);
    // Kept for the connection's will message; this client sends none, so the
    // flag has no effect on the wire.
    bool willRetain() const;
    void setWillRetain(bool willRetain);
    // Off by default.
    bool autoReconnect() const;
    void setAutoReconnect(bool autoReconnect);

    // The state as the signals emitted so far have told it.
    bool isConnectedToHost() const;

    // The id of the SUBSCRIBE or UNSUBSCRIBE request, 0 when it could not be
    // sent (no connection).
    quint16 subscribe(const QString &topic, quint8 qos = 0);
    quint16 unsubscribe(const QString &topic);
    // The message id, 0 when nothing was sent: no topic, a QoS 0 message
    // without a connection, or a full queue (with a warning). Messages of
    // QoS 1 and 2 stay queued, in order, until the broker has acknowledged
    // them: published while the connection is down, they are sent once it is
    // up again, and those the broker had not acknowledged when a connection
    // broke are sent again. A new client id or session flag starts without them.
    quint16 publish(const Message &message);
    // How many QoS 1 and 2 messages may wait for the broker; 1000 by default.
    int maxQueuedMessages() const;
    void setMaxQueuedMessages(int count);
    int queuedMessageCount() const;

public Q_SLOTS:
    void connectToHost();
    void disconnectFromHost();

Q_SIGNALS:
    void connected();
    void disconnected();
    void error(MMQ::ClientError error);
    void received(const MMQ::Message &message);
    void subscribed(const QString &topic, quint8 qos);
    void unsubscribed(const QString &topic);
    void published(quint16 msgid);

private:
    Q_DECLARE_PRIVATE(Client)
    QScopedPointer<ClientPrivate> d_ptr;
};

} // namespace MMQ

Q_DECLARE_METATYPE(MMQ::ClientError)
