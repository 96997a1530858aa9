#pragma once

#include "mivonlivecore_export.h"

#include <QObject>
#include <QScopedPointer>

#include <memory>

class HxMqttServicePrivate;

// The one MQTT connection of a process.
//
// The owner sets host, port, client id, user name and password, records the
// topics with subscribe() and calls connectToHost(). The connection then
// comes back by itself after a loss, and every (re)connection subscribes all
// recorded topics again before the connection listeners hear onConnected().
// A broker that refuses the login ends reconnecting until the next
// connectToHost().
//
// Messages are JSON objects {"path": text, "data": object}; they are handed
// to the attached HxMqttInterface listeners by "path", whatever their topic.
// publish() sends to the topic set with setMessageTopic(), with QoS 2.
//
// Before the first instance() call, the environment variable HX_MQTT_HOST
// may name the default broker (looked up once, blocking); without it the
// default is 127.0.0.1, port 1883. Received messages are logged only when the
// debug output of the category "Hx.MqttService" is switched on.
class MIVONLIVECORE_EXPORT HxMqttService : public QObject
{
    Q_OBJECT

public:
    // Made on first use, owned by the application object, which must exist.
    static HxMqttService *instance();
    ~HxMqttService() override;

    void setHostName(const QString &hostName);
    void setHost(const QString &address);
    void setPort(quint16 port);
    void setClientId(const QString &clientId);
    void setUsername(const QString &username);
    void setPassword(const QByteArray &password);
    QString clientId() const;
    QString username() const;
    QByteArray password() const;

    // Records the topic for every later connection (the first QoS recorded
    // stays); nothing is sent now.
    void subscribe(const QString &topic, quint8 qos);
    // Forgets the topic and unsubscribes it at once.
    void unsubscribe(const QString &topic);
    void setMessageTopic(const QString &topic);
    // The client's message id; 0 when nothing was sent, e.g. before
    // setMessageTopic().
    quint16 publish(const QString &message);
    // The topic of the message being handed to HxMqttInterface::onMessage();
    // empty outside a delivery. Paths are dispatched whatever their topic, so
    // a listener that must trust its sender checks the topic here.
    QString deliveringTopic() const;

    void connectToHost();
    void disconnectFromHost();
    bool isConnectedToHost() const;

Q_SIGNALS:
    void connected();
    void disconnected();

public Q_SLOTS:
    // Registers an object that implements HxMqttInterface and/or
    // HxMqttConnectionInterface; anything else, or a second attach, is ignored.
    void attach(QObject *obj);
    void detach(QObject *obj);

private:
    explicit HxMqttService(QObject *parent);

    Q_DECLARE_PRIVATE(HxMqttService)
    QScopedPointer<HxMqttServicePrivate> d_ptr;
};
