#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

// A message as the test side's client received it. `qos` is the QoS of the
// delivery: the lower of the publisher's and the subscription's, so
// subscribe with QoS 2 to see what the publisher used.
struct HxTestMqttMessage
{
    QString topic;
    QByteArray payload;
    int qos = 0;
    bool retained = false;
};

Q_DECLARE_METATYPE(HxTestMqttMessage)

class HxTestMqttClientPrivate;

// A plain MQTT 3.1.1 client for the test side (libmosquitto), to feed the
// code under test and to check what it published.
//
// The network runs on a thread of its own; the wait functions spin the test
// thread's event loop meanwhile, so the code under test keeps running. It
// never reconnects by itself: after the broker went away, call
// connectToBroker() again (subscriptions are not restored).
class HxTestMqttClient : public QObject
{
    Q_OBJECT

public:
    explicit HxTestMqttClient(const QString &clientId = QString(), QObject *parent = nullptr);
    ~HxTestMqttClient() override;

    void setCredentials(const QString &userName, const QString &password);
    // Connects to 127.0.0.1:port and returns the broker's CONNACK code
    // (0 accepted, 5 not authorised, ...), or -1 if none came.
    int connectToBroker(quint16 port, int timeoutMs = 5000);
    void disconnectFromBroker(int timeoutMs = 2000);
    bool isConnected() const;
    // Spins the event loop until the connection is gone (broker stopped or killed).
    bool waitForDisconnected(int timeoutMs = 5000);

    // Both wait for the broker's acknowledgement (for QoS 0 publishes: until
    // the message has been written to the socket).
    bool subscribe(const QString &topicFilter, int qos = 2, int timeoutMs = 5000);
    bool publish(const QString &topic, const QByteArray &payload, int qos = 0, bool retain = false,
        int timeoutMs = 5000);

    QList<HxTestMqttMessage> messages() const;
    // Only those on exactly this topic.
    QList<HxTestMqttMessage> messages(const QString &topic) const;
    void clearMessages();
    // Spins the event loop until at least `count` messages have come in
    // (since the last clearMessages()).
    bool waitForMessages(int count, int timeoutMs = 5000);
    QString errorString() const;

Q_SIGNALS:
    // Queued to the thread that owns the client.
    void messageReceived(const HxTestMqttMessage &message);

private:
    const std::unique_ptr<HxTestMqttClientPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxTestMqttClient)
};
