/*
 * Wraps libmosquitto in an MQTT client whose calls block until the broker has answered or a
 * timeout passes. A call such as subscribe() hands its packet to the library; a loop thread then
 * handles the network traffic and runs the static callbacks, which record results under the mutex,
 * and waitFor() watches those records from the caller's thread. The loop runs from a successful
 * mosquitto_connect() until stopLoop(), and without it no acknowledgement or message arrives.
 * Received messages are kept in a list and also announced by a signal.
 */
#include "hxtestmqttclient.h"

#include "hxtestutils.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>

#include <atomic>
#include <mosquitto.h>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcTestMqtt, "Hx.Test.MqttClient")

class HxTestMqttClientPrivate
{
public:
    explicit HxTestMqttClientPrivate(HxTestMqttClient *q)
        : q_ptr(q)
    { }

    void startLoop();
    void stopLoop();
    bool waitFor(const std::function<bool()> &condition, int timeoutMs);

    static void onConnect(mosquitto *, void *self, int code);
    static void onDisconnect(mosquitto *, void *self, int reason);
    static void onPublish(mosquitto *, void *self, int mid);
    static void onSubscribe(mosquitto *, void *self, int mid, int count, const int *granted);
    static void onMessage(mosquitto *, void *self, const mosquitto_message *message);

    HxTestMqttClient *const q_ptr;
    mosquitto *handle = nullptr;
    std::thread loop;
    std::atomic<bool> looping { false };
    // Not guarded by the mutex: the callbacks leave it alone, and only the calling side writes and
    // reads it.
    QString error;

    mutable QMutex mutex;
    int connack = -1;
    bool connected = false;
    QSet<int> acknowledged; // message ids of finished publishes and subscribes
    QSet<int> refusedSubscriptions;
    QList<HxTestMqttMessage> received;
};

void HxTestMqttClientPrivate::startLoop()
{
    looping = true;
    // Our own loop rather than mosquitto_loop_start(): that one reconnects
    // behind the test's back, which would hide the very drops the tests make.
    loop = std::thread([this] {
        while (looping) {
            // Waits up to 50 ms for traffic, which bounds how long stopLoop() has to wait for an
            // idle loop to notice the flag.
            const int rc = mosquitto_loop(handle, 50, 1);
            // With the connection gone the call fails at once, and the pause keeps the thread from
            // spinning until stopLoop().
            if (rc != MOSQ_ERR_SUCCESS)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

void HxTestMqttClientPrivate::stopLoop()
{
    looping = false;
    // Not joinable when no loop was started or it was already joined, so repeated calls do no
    // harm.
    if (loop.joinable())
        loop.join();
}

bool HxTestMqttClientPrivate::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return hxtest::waitFor(
        [&] {
            // The condition runs with the mutex held, so it must read the fields directly; calling
            // isConnected() or messages() inside it would deadlock.
            QMutexLocker locker(&mutex);
            return condition();
        },
        timeoutMs);
}

void HxTestMqttClientPrivate::onConnect(mosquitto *, void *self, int code)
{
    // The pointer is the one given to mosquitto_new(); the library passes it to every callback.
    auto *d = static_cast<HxTestMqttClientPrivate *>(self);
    QMutexLocker locker(&d->mutex);
    d->connack = code;
    d->connected = code == 0;
}

void HxTestMqttClientPrivate::onDisconnect(mosquitto *, void *self, int)
{
    auto *d = static_cast<HxTestMqttClientPrivate *>(self);
    QMutexLocker locker(&d->mutex);
    d->connected = false;
}

void HxTestMqttClientPrivate::onPublish(mosquitto *, void *self, int mid)
{
    auto *d = static_cast<HxTestMqttClientPrivate *>(self);
    QMutexLocker locker(&d->mutex);
    d->acknowledged.insert(mid);
}

void HxTestMqttClientPrivate::onSubscribe(mosquitto *, void *self, int mid, int count, const int *granted)
{
    auto *d = static_cast<HxTestMqttClientPrivate *>(self);
    // Both sets change under one lock, so a waiter that sees the id acknowledged also sees whether
    // it was refused.
    QMutexLocker locker(&d->mutex);
    d->acknowledged.insert(mid);
    for (int i = 0; i < count; ++i) {
        // Codes 0 to 2 are the granted QoS; the broker reports a refusal as 128.
        if (granted[i] > 2)
            d->refusedSubscriptions.insert(mid);
    }
}

void HxTestMqttClientPrivate::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *d = static_cast<HxTestMqttClientPrivate *>(self);
    HxTestMqttMessage copy;
    copy.topic = QString::fromUtf8(message->topic);
    // The library frees the message after the callback, so the bytes are copied here.
    copy.payload = QByteArray(static_cast<const char *>(message->payload), message->payloadlen);
    copy.qos = message->qos;
    copy.retained = message->retain;
    {
        QMutexLocker locker(&d->mutex);
        d->received.append(copy);
    }
    HxTestMqttClient *q = d->q_ptr;
    // Runs on the client object's thread, after the message is already in the list, so a slot may
    // call messages(), which locks the mutex.
    QMetaObject::invokeMethod(
        q, [q, copy] { emit q->messageReceived(copy); }, Qt::QueuedConnection);
}

HxTestMqttClient::HxTestMqttClient(const QString &clientId, QObject *parent)
    : QObject(parent)
    , d_ptr(new HxTestMqttClientPrivate(this))
{
    Q_D(HxTestMqttClient);
    static std::once_flag initialised;
    // The library's global setup has to run once per process, before the first mosquitto_new().
    std::call_once(initialised, [] { mosquitto_lib_init(); });
    qRegisterMetaType<HxTestMqttMessage>();

    // A broker drops an existing session when a second client connects with the same id, so
    // unnamed clients get a random one.
    const QByteArray id = clientId.isEmpty()
        ? "hxtest-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
        : clientId.toUtf8();
    d->handle = mosquitto_new(id.constData(), true, d);
    // Tells the library that the handle is used from several threads: publishes come from the
    // caller while our loop thread reads and writes.
    mosquitto_threaded_set(d->handle, true);
    mosquitto_connect_callback_set(d->handle, &HxTestMqttClientPrivate::onConnect);
    mosquitto_disconnect_callback_set(d->handle, &HxTestMqttClientPrivate::onDisconnect);
    mosquitto_publish_callback_set(d->handle, &HxTestMqttClientPrivate::onPublish);
    mosquitto_subscribe_callback_set(d->handle, &HxTestMqttClientPrivate::onSubscribe);
    mosquitto_message_callback_set(d->handle, &HxTestMqttClientPrivate::onMessage);
}

HxTestMqttClient::~HxTestMqttClient()
{
    Q_D(HxTestMqttClient);
    if (isConnected())
        mosquitto_disconnect(d->handle);
    // The loop thread uses the handle, so it must be joined before the handle is destroyed.
    d->stopLoop();
    mosquitto_destroy(d->handle);
}

void HxTestMqttClient::setCredentials(const QString &userName, const QString &password)
{
    Q_D(HxTestMqttClient);
    // A null string leaves the field out, while an empty one is sent as an empty value. The
    // credentials travel in the CONNECT packet, so they must be set before connectToBroker().
    mosquitto_username_pw_set(d->handle, userName.isNull() ? nullptr : userName.toUtf8().constData(),
        password.isNull() ? nullptr : password.toUtf8().constData());
}

int HxTestMqttClient::connectToBroker(quint16 port, int timeoutMs)
{
    Q_D(HxTestMqttClient);
    // Ends the loop of an earlier connection first, so that it cannot touch the handle or the
    // fields reset below.
    d->stopLoop();
    {
        QMutexLocker locker(&d->mutex);
        // Reset before connecting; done later, it could wipe out a CONNACK that had already
        // arrived.
        d->connack = -1;
        d->connected = false;
    }
    const int rc = mosquitto_connect(d->handle, hxtest::loopbackHost().toLatin1().constData(), port, 30);
    if (rc != MOSQ_ERR_SUCCESS) {
        d->error = QString::fromUtf8(mosquitto_strerror(rc));
        qCDebug(lcTestMqtt) << "connect to port" << port << "failed:" << d->error;
        return -1;
    }
    d->startLoop();
    // The result is -1 for no connection or no answer in time, 0 when accepted, and otherwise the
    // broker's refusal code, such as 5 for not authorised.
    d->waitFor([d] { return d->connack != -1; }, timeoutMs);
    QMutexLocker locker(&d->mutex);
    if (d->connack > 0)
        d->error = QString::fromUtf8(mosquitto_connack_string(d->connack));
    else if (d->connack < 0)
        d->error = QStringLiteral("no CONNACK within %1 ms").arg(timeoutMs);
    return d->connack;
}

void HxTestMqttClient::disconnectFromBroker(int timeoutMs)
{
    Q_D(HxTestMqttClient);
    // The loop must still be running here, as it delivers the callback that clears the flag.
    // Without a connection the library returns an error and the wait is skipped.
    if (mosquitto_disconnect(d->handle) == MOSQ_ERR_SUCCESS)
        d->waitFor([d] { return !d->connected; }, timeoutMs);
    d->stopLoop();
}

bool HxTestMqttClient::isConnected() const
{
    Q_D(const HxTestMqttClient);
    QMutexLocker locker(&d->mutex);
    return d->connected;
}

bool HxTestMqttClient::waitForDisconnected(int timeoutMs)
{
    Q_D(HxTestMqttClient);
    // Also true at once when the client was never connected.
    return d->waitFor([d] { return !d->connected; }, timeoutMs);
}

bool HxTestMqttClient::subscribe(const QString &topicFilter, int qos, int timeoutMs)
{
    Q_D(HxTestMqttClient);
    int mid = 0;
    const int rc = mosquitto_subscribe(d->handle, &mid, topicFilter.toUtf8().constData(), qos);
    if (rc != MOSQ_ERR_SUCCESS) {
        d->error = QString::fromUtf8(mosquitto_strerror(rc));
        return false;
    }
    // The id ties the SUBACK to this call, so acknowledgements of other packets do not end the
    // wait.
    if (!d->waitFor([d, mid] { return d->acknowledged.contains(mid); }, timeoutMs)) {
        d->error = QStringLiteral("no SUBACK for %1").arg(topicFilter);
        return false;
    }
    QMutexLocker locker(&d->mutex);
    if (d->refusedSubscriptions.contains(mid)) {
        d->error = QStringLiteral("subscription to %1 refused").arg(topicFilter);
        return false;
    }
    return true;
}

bool HxTestMqttClient::publish(
    const QString &topic, const QByteArray &payload, int qos, bool retain, int timeoutMs)
{
    Q_D(HxTestMqttClient);
    int mid = 0;
    const int rc = mosquitto_publish(
        d->handle, &mid, topic.toUtf8().constData(), payload.size(), payload.constData(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        d->error = QString::fromUtf8(mosquitto_strerror(rc));
        return false;
    }
    // What counts as acknowledged depends on the QoS: at 0 the callback fires once the message is
    // sent, at 1 and 2 once the broker has completed the handshake.
    if (!d->waitFor([d, mid] { return d->acknowledged.contains(mid); }, timeoutMs)) {
        d->error = QStringLiteral("publish to %1 not acknowledged").arg(topic);
        return false;
    }
    return true;
}

QList<HxTestMqttMessage> HxTestMqttClient::messages() const
{
    Q_D(const HxTestMqttClient);
    QMutexLocker locker(&d->mutex);
    return d->received;
}

QList<HxTestMqttMessage> HxTestMqttClient::messages(const QString &topic) const
{
    QList<HxTestMqttMessage> selected;
    // Works on the copy from messages(), so the lock is not held while filtering. The topic is
    // compared literally; wildcards such as "#" have no effect.
    for (const HxTestMqttMessage &message : messages()) {
        if (message.topic == topic)
            selected.append(message);
    }
    return selected;
}

void HxTestMqttClient::clearMessages()
{
    Q_D(HxTestMqttClient);
    QMutexLocker locker(&d->mutex);
    d->received.clear();
}

bool HxTestMqttClient::waitForMessages(int count, int timeoutMs)
{
    Q_D(HxTestMqttClient);
    // Counts messages on all topics since the last clearMessages(), including those that came
    // before this call.
    return d->waitFor([d, count] { return d->received.size() >= count; }, timeoutMs);
}

QString HxTestMqttClient::errorString() const
{
    Q_D(const HxTestMqttClient);
    // Holds the latest failure; a later success does not clear it, so read it only after a call
    // has failed.
    return d->error;
}
