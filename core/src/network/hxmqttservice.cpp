/*
 * Connects the application to an MQTT broker and hands incoming JSON messages to attached
 * listeners. subscribe() records topics, and each successful connect sends the whole record to the
 * broker. A received message is checked for size, parsed, and delivered to the listeners that
 * named its "path", found through an index that is rebuilt after an attach or detach. Listeners
 * are kept twice, in a vector for the order of delivery and in a hash for quick lookup, and
 * attach() and detach() must change both together.
 */
#include "hxmqttservice.h"
#include "hxmqttservice_p.h"
#include "hxjson.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

// Received messages can be chat text: their content is logged only when this
// category's debug output is asked for.
Q_LOGGING_CATEGORY(lcMqttService, "Hx.MqttService", QtInfoMsg)

namespace {

constexpr quint16 defaultPort = 1883;
constexpr int refusedCode = 65539;
// Anyone in a room may publish, and each message is parsed whole:
// nothing the system sends comes near this, so a larger payload is dropped
// unread.
constexpr int maxPayloadSize = 1024 * 1024;

// The lookup blocks until the name is resolved, and it runs while the service is being
// constructed. An unset, blank or unresolvable name falls back to the local machine.
QHostAddress defaultBrokerAddress()
{
    const QString name = qEnvironmentVariable("HX_MQTT_HOST").trimmed();
    if (!name.isEmpty()) {
        const QHostInfo info = QHostInfo::fromName(name);
        if (!info.addresses().isEmpty()) {
            qCDebug(lcMqttService) << "default broker:" << info.addresses().first().toString();
            return QHostAddress(info.addresses().first().toString());
        }
    }
    return QHostAddress(QStringLiteral("127.0.0.1"));
}

} // namespace

HxMqttServicePrivate::HxMqttServicePrivate(HxMqttService *q)
    : q_ptr(q)
    , client(new MMQ::Client(defaultBrokerAddress(), defaultPort))
{
}

void HxMqttServicePrivate::onConnected()
{
    qDebug("Mqtt connected.");
    // The record is sent again on each connect, so topics do not depend on the broker having
    // remembered them.
    for (auto it = topics.cbegin(); it != topics.cend(); ++it)
        client->subscribe(it.key(), it.value());
    // Callbacks may attach or detach listeners, which changes the member vector; the loop walks a
    // copy and asks the hash whether an entry still counts before it touches the listener.
    const QVector<ConnectionListener> listeners = connectionListeners;
    for (const ConnectionListener &entry : listeners) {
        if (stillAttached(connectionListenerHash, entry))
            entry.listener->onConnected();
    }
}

void HxMqttServicePrivate::onDisconnected()
{
    qDebug("Mqtt disconnected.");
    const QVector<ConnectionListener> listeners = connectionListeners;
    for (const ConnectionListener &entry : listeners) {
        if (stillAttached(connectionListenerHash, entry))
            entry.listener->onDisconnected();
    }
}

void HxMqttServicePrivate::onError(MMQ::ClientError code)
{
    // The broker refused the login: trying again with the same settings
    // cannot help, and would hammer it.
    if (int(code) == refusedCode) {
        // Switched off before the disconnect, so that the client does not answer the lost
        // connection with a new attempt. connectToHost() switches it on again.
        client->setAutoReconnect(false);
        client->disconnectFromHost();
    }
    qDebug() << "mqtt connect error: " << int(code);
}

void HxMqttServicePrivate::onReceived(const MMQ::Message &message)
{
    const QByteArray payload = message.payload();
    // Checked before parsing, so an oversized message costs no parse. A payload of exactly 1048576
    // bytes still passes.
    if (payload.size() > maxPayloadSize) {
        qCWarning(lcMqttService).noquote() << "message of" << payload.size() << "bytes on" << message.topic()
                                           << "dropped: over the limit of" << maxPayloadSize;
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = hxParseJson(payload, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject object = document.object();
    // Asked once, because formatting the JSON for the log is costly and should happen only when it
    // will be shown.
    const bool debug = lcMqttService().isDebugEnabled();
    if (debug) {
        qCDebug(lcMqttService, "mqtt:\n%s", document.toJson(QJsonDocument::Indented).constData());
        qCDebug(lcMqttService).noquote() << "topic:" << message.topic();
    }
    if (object.isEmpty())
        return;
    // A missing path, or one that is not a string, gives an empty string, which reaches only
    // listeners that list an empty path.
    const QString path = object.value(QLatin1String("path")).toString();
    const auto dataValue = object.constFind(QLatin1String("data"));
    const bool hasData = dataValue != object.constEnd();
    // {"path":"a","data":{"x":1}} delivers {"x":1}, while {"path":"a","x":1} delivers the whole
    // object, path included. If "data" is present but not an object, listeners get an empty
    // object.
    const QJsonObject data = hasData ? dataValue.value().toObject() : object;

    // Listeners may attach, detach or destroy themselves (or others) from
    // onMessage(): walk a copy and skip whoever has left meanwhile (looked up
    // only once someone has).
    const QVector<MessageListener> listeners = listenersOf(path);
    // detach() raises this count on each call with an object, so an unchanged count means that
    // nobody has left and the lookup can be skipped.
    const quint64 detachesBefore = detaches;
    // A listener may run an event loop that delivers the next message: the
    // topic of this one comes back when its listeners are done.
    const QString outerTopic = std::exchange(deliveringTopic, message.topic());
    // Declared after outerTopic, which it refers to, so it runs before that string is destroyed.
    // If a message on "b" arrives while one on "a" is being delivered, the topic goes from "a" to
    // "b" and back to "a".
    const auto restoreTopic = qScopeGuard([this, &outerTopic] { deliveringTopic = outerTopic; });
    for (const MessageListener &entry : listeners) {
        if (detaches != detachesBefore && !stillAttached(messageListenerHash, entry))
            continue;
        if (hasData && debug && entry.listener->isDebugEnabled()) {
            qCDebug(lcMqttService, "path : %s\n%s", qUtf8Printable(path),
                    QJsonDocument(data).toJson(QJsonDocument::Indented).constData());
        }
        entry.listener->onMessage(path, data);
    }
}

QVector<HxMqttServicePrivate::MessageListener> HxMqttServicePrivate::listenersOf(const QString &path)
{
    // paths() is read only during a rebuild, so a listener whose paths change later is still found
    // under the old ones until the next attach or detach. The rebuild follows messageListeners, so
    // each path keeps the order of attachment.
    if (listenersByPathStale) {
        listenersByPath.clear();
        for (const MessageListener &entry : qAsConst(messageListeners)) {
            for (const QString &listened : entry.listener->paths()) {
                // One listener's paths are handled in a row, so if it is already in this list it
                // must be the last entry; comparing that one serial is enough.
                QVector<MessageListener> &those = listenersByPath[listened];
                // A path listed twice still reaches its listener once.
                if (those.isEmpty() || those.constLast().serial != entry.serial)
                    those.append(entry);
            }
        }
        listenersByPathStale = false;
    }
    return listenersByPath.value(path);
}

HxMqttService::HxMqttService(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxMqttServicePrivate(this))
{
    Q_D(HxMqttService);
    MMQ::Client *client = d->client.get();
    // Observers of our own signals hear of a change first; topics are
    // subscribed and connection listeners called after them.
    connect(client, &MMQ::Client::connected, this, &HxMqttService::connected);
    connect(client, &MMQ::Client::disconnected, this, &HxMqttService::disconnected);
    connect(client, &MMQ::Client::connected, this, [d] { d->onConnected(); });
    connect(client, &MMQ::Client::disconnected, this, [d] { d->onDisconnected(); });
    connect(client, &MMQ::Client::received, this,
            [d](const MMQ::Message &message) { d->onReceived(message); });
    connect(client, &MMQ::Client::error, this, [d](MMQ::ClientError code) { d->onError(code); });
}

HxMqttService::~HxMqttService() = default;

// Meant to be called from within onMessage(), which is given the path but not the topic.
QString HxMqttService::deliveringTopic() const
{
    return d_func()->deliveringTopic;
}

HxMqttService *HxMqttService::instance()
{
    // The application owns the service and deletes it as its child; the guarded pointer then turns
    // null, and a later call would create a new service. An application object must exist by the
    // first call, which belongs in that object's thread.
    static QPointer<HxMqttService> service;
    if (!service) {
        QCoreApplication *app = QCoreApplication::instance();
        Q_CHECK_PTR(app);
        service = new HxMqttService(app);
    }
    return service;
}

void HxMqttService::setHostName(const QString &hostName)
{
    Q_D(HxMqttService);
    qCInfo(lcMqttService).noquote() << "HOST NAME:" << hostName;
    d->client->setHostName(hostName);
}

void HxMqttService::setHost(const QString &address)
{
    Q_D(HxMqttService);
    qCInfo(lcMqttService).noquote() << "HOST:" << address;
    // QHostAddress parses only numeric addresses and does not resolve names; a host name has to go
    // through setHostName().
    d->client->setHost(QHostAddress(address));
}

void HxMqttService::setPort(quint16 port)
{
    Q_D(HxMqttService);
    qCInfo(lcMqttService) << "PORT:" << port;
    d->client->setPort(port);
}

void HxMqttService::setClientId(const QString &clientId)
{
    Q_D(HxMqttService);
    d->client->setClientId(clientId);
}

void HxMqttService::setUsername(const QString &username)
{
    Q_D(HxMqttService);
    d->client->setUsername(username);
}

void HxMqttService::setPassword(const QByteArray &password)
{
    Q_D(HxMqttService);
    d->client->setPassword(password);
}

QString HxMqttService::clientId() const
{
    Q_D(const HxMqttService);
    return d->client->clientId();
}

QString HxMqttService::username() const
{
    Q_D(const HxMqttService);
    return d->client->username();
}

QByteArray HxMqttService::password() const
{
    Q_D(const HxMqttService);
    return d->client->password();
}

void HxMqttService::subscribe(const QString &topic, quint8 qos)
{
    Q_D(HxMqttService);
    // The first QoS given for a topic stays: subscribing to "a" with 0 and then with 2 leaves 0.
    // onConnected() sends the record to the broker.
    if (!d->topics.contains(topic))
        d->topics.insert(topic, qos);
}

void HxMqttService::unsubscribe(const QString &topic)
{
    Q_D(HxMqttService);
    // Taken off the record too, or the next connect would subscribe to it again.
    d->topics.remove(topic);
    d->client->unsubscribe(topic);
}

void HxMqttService::setMessageTopic(const QString &topic)
{
    Q_D(HxMqttService);
    d->messageTopic = topic;
}

quint16 HxMqttService::publish(const QString &message)
{
    Q_D(HxMqttService);
    // An empty topic is not a valid MQTT topic: the message would be lost
    // without a word.
    if (d->messageTopic.isEmpty()) {
        qCWarning(lcMqttService) << "publish: no message topic set; message not sent";
        return 0;
    }
    MMQ::Message mqttMessage;
    mqttMessage.setPayload(message.toUtf8());
    // QoS 2 asks for delivery exactly once. Without the retain flag, the broker does not keep the
    // message for those who subscribe later.
    mqttMessage.setQos(2);
    mqttMessage.setRetain(false);
    mqttMessage.setTopic(d->messageTopic);
    return d->client->publish(mqttMessage);
}

void HxMqttService::connectToHost()
{
    Q_D(HxMqttService);
    qCInfo(lcMqttService) << "connectToHost()";
    MMQ::Client *client = d->client.get();
    client->setAutoReconnect(true);
    // A session that is not clean lets the broker keep subscriptions and undelivered QoS 1 and 2
    // messages for this client id between connections. The flag travels in the connect packet, so
    // it must be set before connectToHost().
    client->setCleanSession(false);
    client->setWillRetain(false);
    client->setKeepAlive(30);
    client->connectToHost();
    client->setKeepAlive(30);
}

void HxMqttService::disconnectFromHost()
{
    Q_D(HxMqttService);
    // As in onError(), this goes first, so that a wanted disconnect is not followed by a
    // reconnect.
    d->client->setAutoReconnect(false);
    d->client->disconnectFromHost();
}

bool HxMqttService::isConnectedToHost() const
{
    Q_D(const HxMqttService);
    return d->client->isConnectedToHost();
}

// Registers an object for messages, connection changes or both, depending on the interfaces it
// implements; one with neither is ignored. Attaching it again changes nothing, as the hashes
// already contain it. The service does not own the object and drops it when it is destroyed.
void HxMqttService::attach(QObject *obj)
{
    Q_D(HxMqttService);
    if (!obj)
        return;
    bool watching = false;
    if (auto *listener = qobject_cast<HxMqttInterface *>(obj)) {
        if (!d->messageListenerHash.contains(obj)) {
            // Each registration gets a fresh serial, so an object that is detached and attached
            // again differs from its earlier entry.
            const HxMqttServicePrivate::MessageListener entry {obj, listener, d->nextSerial++};
            d->messageListenerHash.insert(obj, entry);
            d->messageListeners.append(entry);
            d->listenersByPathStale = true;
            connect(obj, &QObject::destroyed, this, &HxMqttService::detach);
            watching = true;
        }
    }
    if (auto *listener = qobject_cast<HxMqttConnectionInterface *>(obj)) {
        if (!d->connectionListenerHash.contains(obj)) {
            const HxMqttServicePrivate::ConnectionListener entry {obj, listener, d->nextSerial++};
            d->connectionListenerHash.insert(obj, entry);
            d->connectionListeners.append(entry);
            // An object with both interfaces is already watched through the branch above; a second
            // connection would call detach() twice on its destruction.
            if (!watching && !d->messageListenerHash.contains(obj))
                connect(obj, &QObject::destroyed, this, &HxMqttService::detach);
        }
    }
}

void HxMqttService::detach(QObject *obj)
{
    Q_D(HxMqttService);
    if (!obj)
        return;
    ++d->detaches;
    // Entries are matched by the QObject pointer, because detach() also runs from destroyed, when
    // the derived parts of the object are gone and a cast to its interfaces would fail.
    const auto sameObject = [obj](const auto &entry) { return entry.object == obj; };
    if (d->messageListenerHash.remove(obj)) {
        d->listenersByPathStale = true;
        d->messageListeners.erase(
            std::remove_if(d->messageListeners.begin(), d->messageListeners.end(), sameObject),
            d->messageListeners.end());
    }
    if (d->connectionListenerHash.remove(obj)) {
        d->connectionListeners.erase(
            std::remove_if(d->connectionListeners.begin(), d->connectionListeners.end(), sameObject),
            d->connectionListeners.end());
    }
    // Without this, attaching the object again would add a second connection to the one left over.
    disconnect(obj, &QObject::destroyed, this, &HxMqttService::detach);
}
