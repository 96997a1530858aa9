/*
 * Runs an MQTT client over libmosquitto with one network thread for each Client. That thread, in
 * run(), opens connections, drives mosquitto_loop() and waits between attempts; the callbacks turn
 * what happens into events, which post() queues and deliverEvents() takes out on the owner's
 * thread to emit as signals. In the other direction, connectToHost() and disconnectFromHost() set
 * flags under mutex and wake the thread, while subscribe(), unsubscribe() and publish() call
 * libmosquitto directly under apiMutex. eventMutex guards the event queue and queueMutex the ids
 * of unacknowledged messages. Where two are held together, apiMutex is taken before queueMutex.
 */
#include "mmqclient.h"
#include "mmqclient_p.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

#include <mosquitto.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMmqClient, "MMQ.Client")

namespace MMQ {

namespace {

// The longest wait in mosquitto_loop() when no batch is pending. run() looks at quit only between
// two calls, so this also limits how late it notices.
constexpr int LoopTimeoutMs = 100;
constexpr int FirstBackoffMs = 1000;
constexpr int LastBackoffMs = 8000;
constexpr int DisconnectFlushMs = 500;
// Messages and acknowledgements are handed to the owner's thread in batches:
// at most this long after the first of them, or once this many wait. A wake
// of the owner's event loop costs more than taking a message apart, and a
// stream of messages would otherwise wake it once for each: a busy board
// (a message every millisecond or so) wakes it once for several, at a few
// milliseconds of latency nobody sees in a chat.
constexpr auto BatchDelay = std::chrono::microseconds(8000);
constexpr size_t BatchSize = 256;

void initLibrary()
{
    // Shared by all clients in the process, so the library is set up once however many are
    // created. The registered types let the signals cross threads through queued connections.
    static std::once_flag once;
    std::call_once(once, [] {
        mosquitto_lib_init();
        qRegisterMetaType<MMQ::Message>();
        qRegisterMetaType<MMQ::ClientError>();
    });
}

QString generatedClientId()
{
    // Four characters and 16 of the 32 hex digits make 20, within the 23 bytes every MQTT 3.1.1
    // broker has to accept.
    return QStringLiteral("mmq-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

} // namespace

void MosquittoDeleter::operator()(mosquitto *mosq) const
{
    mosquitto_destroy(mosq);
}

ClientPrivate::ClientPrivate(Client *q)
    : q_ptr(q)
{
}

// Called once, from the constructor, after the first settings are in place. The id and session
// flag are remembered so that openConnection() can tell when the handle has to be rebuilt.
void ClientPrivate::start()
{
    mosqClientId = settings.clientId.toStdString();
    mosqCleanSession = settings.cleanSession;
    mosq.reset(mosquitto_new(mosqClientId.c_str(), mosqCleanSession, this));
    Q_CHECK_PTR(mosq.get());
    // Publishing from the owner's thread only queues the packet and wakes
    // the network thread, which does all the writing.
    mosquitto_threaded_set(mosq.get(), true);
    mosquitto_int_option(mosq.get(), MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq.get(), &ClientPrivate::onConnect);
    mosquitto_disconnect_callback_set(mosq.get(), &ClientPrivate::onDisconnect);
    mosquitto_message_callback_set(mosq.get(), &ClientPrivate::onMessage);
    mosquitto_subscribe_callback_set(mosq.get(), &ClientPrivate::onSubscribe);
    mosquitto_unsubscribe_callback_set(mosq.get(), &ClientPrivate::onUnsubscribe);
    mosquitto_publish_callback_set(mosq.get(), &ClientPrivate::onPublish);
    // Must stay last: the new thread uses the handle and its callbacks at once.
    thread = std::thread([this] { run(); });
}

// Ends the network thread before the members it uses are destroyed. The flags are set first, so
// that the thread finds quit when it wakes and an ending connection counts as deliberate. The
// notification reaches a thread waiting in run(), the disconnect one that is inside
// mosquitto_loop().
void ClientPrivate::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
        wantConnected = false;
    }
    wake.notify_all();
    {
        std::lock_guard<std::mutex> lock(apiMutex);
        mosquitto_disconnect(mosq.get());
    }
    if (thread.joinable())
        thread.join();
}

// ---- network thread ------------------------------------------------------

void ClientPrivate::run()
{
    for (;;) {
        ClientSettings attempt;
        bool open = socketOpen;
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (quit)
                break;
            // With no connection, mosquitto_loop() does not run and nothing would watch the
            // deadline, so a waiting batch is handed over before the thread goes to sleep.
            // notifyOwner() clears the deadline, so this branch is not taken again on the next
            // round.
            if (!open && batchDeadline != Clock::time_point()) {
                lock.unlock();
                notifyOwner();
                continue;
            }
            if (!open) {
                if (!wantConnected) {
                    wake.wait(lock, [this] { return quit || wantConnected; });
                    continue;
                }
                // Waits out the backoff. A new connectToHost(), a disconnectFromHost() or stop()
                // ends the wait early, and the next round decides afresh from the flags.
                if (!attemptNow && Clock::now() < nextAttempt) {
                    wake.wait_until(lock, nextAttempt,
                                    [this] { return quit || !wantConnected || attemptNow; });
                    continue;
                }
                attemptNow = false;
                // Copied whole under the lock, so one attempt never mixes old and new settings;
                // later changes wait for the next attempt.
                attempt = settings;
            }
        }
        if (!open) {
            // Runs after mutex is released, because a failed attempt calls scheduleReconnect(),
            // which locks it again.
            openConnection(attempt);
            continue;
        }
        // The callbacks run inside this call, on this thread. Its result is not used: the socket
        // check below tells whether the connection has ended.
        mosquitto_loop(mosq.get(), loopTimeoutMs(), 1);
        if (batchDue())
            notifyOwner();
        if (mosquitto_socket(mosq.get()) < 0)
            connectionClosed();
    }
    flushDisconnect();
}

// Until the batch waiting for the owner is due, and no longer.
int ClientPrivate::loopTimeoutMs() const
{
    if (batchDeadline == Clock::time_point())
        return LoopTimeoutMs;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(batchDeadline - Clock::now());
    // The cast drops fractions, so one is added: 3.4 ms left becomes 3 and then 4, and the loop
    // does not wake just before the deadline. A deadline already past still gives 1.
    return int(std::max<std::chrono::milliseconds::rep>(left.count() + 1, 1));
}

bool ClientPrivate::batchDue() const
{
    // A default time_point stands for "no batch waiting", so it must be ruled out before the
    // comparison; any current time would be later than it.
    return batchDeadline != Clock::time_point() && Clock::now() >= batchDeadline;
}

void ClientPrivate::openConnection(const ClientSettings &s)
{
    const std::string id = s.clientId.toStdString();
    // An unchanged id and flag keep the handle, and with it the messages libmosquitto still holds
    // for sending again.
    if (id != mosqClientId || s.cleanSession != mosqCleanSession) {
        // The identifier and the session flag are fixed per libmosquitto
        // handle; the owner's calls must not see it half rebuilt.
        std::lock_guard<std::mutex> lock(apiMutex);
        mosquitto_reinitialise(mosq.get(), id.c_str(), s.cleanSession, this);
        // Reinitialising leaves the handle as if newly created, so the options and callbacks from
        // start() have to be set again. A callback added there is needed here too.
        mosquitto_threaded_set(mosq.get(), true);
        mosquitto_int_option(mosq.get(), MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_connect_callback_set(mosq.get(), &ClientPrivate::onConnect);
        mosquitto_disconnect_callback_set(mosq.get(), &ClientPrivate::onDisconnect);
        mosquitto_message_callback_set(mosq.get(), &ClientPrivate::onMessage);
        mosquitto_subscribe_callback_set(mosq.get(), &ClientPrivate::onSubscribe);
        mosquitto_unsubscribe_callback_set(mosq.get(), &ClientPrivate::onUnsubscribe);
        mosquitto_publish_callback_set(mosq.get(), &ClientPrivate::onPublish);
        mosqClientId = id;
        mosqCleanSession = s.cleanSession;
        forgetQueuedMessages();
    }
    const QByteArray user = s.username.toUtf8();
    const QByteArray password = s.password;
    // A null user name means connecting without credentials. A password is passed on only together
    // with a user name.
    mosquitto_username_pw_set(mosq.get(), user.isEmpty() ? nullptr : user.constData(),
                              user.isEmpty() || password.isEmpty() ? nullptr : password.constData());

    const QByteArray target = (s.hostName.isEmpty() ? s.host.toString() : s.hostName).toUtf8();
    // These describe one attempt and are read by connectionClosed(); values left from the last
    // connection would make it report the wrong ending.
    gotConnack = false;
    sessionUp = false;
    disconnectRc = 0;
    const int rc = mosquitto_connect_async(mosq.get(), target.constData(), s.port, s.keepAlive);
    if (rc != MOSQ_ERR_SUCCESS) {
        qCDebug(lcMmqClient) << "cannot connect to" << target << s.port << mosquitto_strerror(rc);
        ClientEvent event(ClientEvent::Error);
        // MOSQ_ERR_EAI is libmosquitto's code for a failed name lookup. socketOpen stays false
        // here, so connectionClosed() does not run for this attempt and the retry is arranged on
        // the spot.
        event.code = rc == MOSQ_ERR_EAI ? HostNotFoundError : TransportError;
        post(event);
        scheduleReconnect();
        return;
    }
    socketOpen = true;
}

// Tells the owner how a connection ended. If the session was up, disconnected() follows, after an
// error when the end was neither clean nor asked for. If the broker refused, onConnect() has
// already posted the error and nothing is added. If no answer came at all, it is a TransportError,
// unless the owner had given up on the connection.
void ClientPrivate::connectionClosed()
{
    socketOpen = false;
    bool deliberate;
    {
        std::lock_guard<std::mutex> lock(mutex);
        deliberate = !wantConnected;
    }
    if (sessionUp) {
        sessionUp = false;
        if (disconnectRc != MOSQ_ERR_SUCCESS && !deliberate) {
            qCDebug(lcMmqClient) << "connection lost:" << mosquitto_strerror(disconnectRc);
            ClientEvent event(ClientEvent::Error);
            event.code = ConnectionLostError;
            post(event);
        }
        post(ClientEvent(ClientEvent::Disconnected));
    } else if (!gotConnack && !deliberate) {
        qCDebug(lcMmqClient) << "connection failed:" << mosquitto_strerror(disconnectRc);
        ClientEvent event(ClientEvent::Error);
        event.code = TransportError;
        post(event);
    }
    scheduleReconnect();
}

void ClientPrivate::scheduleReconnect()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (attemptNow) {
        // connectToHost() asked again while the last connection was ending.
        return;
    }
    if (wantConnected && autoReconnect) {
        // The delay is used first and doubled afterwards: 1000, 2000, 4000, then 8000 each time,
        // since 16000 is cut back to LastBackoffMs.
        nextAttempt = Clock::now() + std::chrono::milliseconds(backoffMs);
        backoffMs = std::min(backoffMs * 2, LastBackoffMs);
    } else {
        // Without automatic reconnection the wish ends here, and run() sleeps until the next
        // connectToHost().
        wantConnected = false;
    }
}

// Lets the broker see a clean DISCONNECT when the client goes away while
// connected, so it does not wait for the keep-alive to expire.
void ClientPrivate::flushDisconnect()
{
    if (!socketOpen)
        return;
    mosquitto_disconnect(mosq.get());
    const auto deadline = Clock::now() + std::chrono::milliseconds(DisconnectFlushMs);
    // Turns the loop in steps of 20 ms until the socket is closed, but for about half a second at
    // most, so a broker that does not respond cannot hold up the join in stop() for long.
    while (mosquitto_socket(mosq.get()) >= 0 && Clock::now() < deadline)
        mosquitto_loop(mosq.get(), 20, 1);
    socketOpen = false;
}

// Called on the network thread, which alone uses batchDeadline; that is why the deadline is set
// without a lock.
void ClientPrivate::post(ClientEvent event)
{
    // Changes of the connection are told at once, and with them whatever
    // waits before them; messages and acknowledgements may wait a little.
    const bool urgent = event.kind != ClientEvent::Received && event.kind != ClientEvent::Published;
    bool notifyNow;
    {
        std::lock_guard<std::mutex> lock(eventMutex);
        events.push_back(std::move(event));
        notifyNow = !ownerNotified && (urgent || events.size() >= BatchSize);
        // A delivery is already on its way and goes on until the queue is empty, so it will take
        // this event along.
        if (ownerNotified)
            return;
    }
    if (notifyNow)
        notifyOwner();
    else if (batchDeadline == Clock::time_point())
        batchDeadline = Clock::now() + BatchDelay;
}

// One queued call drains everything that arrived before it runs; the call is
// dropped if the client is destroyed first.
void ClientPrivate::notifyOwner()
{
    batchDeadline = Clock::time_point();
    {
        std::lock_guard<std::mutex> lock(eventMutex);
        if (ownerNotified || events.empty())
            return;
        // Set under the same lock that deliverEvents() holds when it clears it, so at most one
        // delivery is queued at a time and no event is left without one.
        ownerNotified = true;
    }
    QMetaObject::invokeMethod(
        q_ptr, [this] { deliverEvents(); }, Qt::QueuedConnection);
}

void ClientPrivate::onConnect(mosquitto *, void *obj, int rc)
{
    auto *d = static_cast<ClientPrivate *>(obj);
    // Set for a refusal too, so that connectionClosed() does not report a second error for the
    // same attempt.
    d->gotConnack = true;
    if (rc != 0) {
        qCDebug(lcMmqClient) << "broker refused the connection:" << mosquitto_connack_string(rc);
        ClientEvent event(ClientEvent::Error);
        event.code = ConnectionRefusedError;
        d->post(event);
        return;
    }
    d->sessionUp = true;
    bool wanted;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // Only an accepted connection restarts the delays at one second; attempts that fail keep
        // lengthening them.
        d->backoffMs = FirstBackoffMs;
        d->attemptNow = false;
        wanted = d->wantConnected;
    }
    d->post(ClientEvent(ClientEvent::Connected));
    // disconnectFromHost() came while the connection was being made.
    if (!wanted)
        mosquitto_disconnect(d->mosq.get());
}

void ClientPrivate::onDisconnect(mosquitto *, void *obj, int rc)
{
    static_cast<ClientPrivate *>(obj)->disconnectRc = rc;
}

void ClientPrivate::onMessage(mosquitto *, void *obj, const mosquitto_message *m)
{
    auto *d = static_cast<ClientPrivate *>(obj);
    // A stream of messages mostly comes on one topic: its text is decoded once.
    if (d->lastTopic != m->topic) {
        d->lastTopic = m->topic;
        d->lastTopicText = QString::fromUtf8(m->topic);
    }
    ClientEvent event(ClientEvent::Received);
    // The payload is copied, because libmosquitto frees the message once the callback returns. The
    // topic text is shared with lastTopicText.
    event.message = Message(quint16(m->mid), d->lastTopicText,
                            QByteArray(static_cast<const char *>(m->payload), m->payloadlen), quint8(m->qos),
                            m->retain);
    d->post(std::move(event));
}

void ClientPrivate::onSubscribe(mosquitto *, void *obj, int mid, int count, const int *granted)
{
    ClientEvent event(ClientEvent::Subscribed);
    event.mid = mid;
    // Each request names a single topic, so the first granted QoS is the one that belongs to it.
    event.code = count > 0 ? granted[0] : 0;
    static_cast<ClientPrivate *>(obj)->post(event);
}

void ClientPrivate::onUnsubscribe(mosquitto *, void *obj, int mid)
{
    ClientEvent event(ClientEvent::Unsubscribed);
    event.mid = mid;
    static_cast<ClientPrivate *>(obj)->post(event);
}

void ClientPrivate::onPublish(mosquitto *, void *obj, int mid)
{
    auto *d = static_cast<ClientPrivate *>(obj);
    {
        std::lock_guard<std::mutex> lock(d->queueMutex);
        // Removed before the event is posted, so a receiver of published() already sees the lower
        // queuedMessageCount(). Ids of QoS 0 messages arrive here as well; they were never
        // inserted, and erasing them does nothing.
        d->unacknowledged.erase(mid);
    }
    ClientEvent event(ClientEvent::Published);
    event.mid = mid;
    d->post(event);
}

// A new libmosquitto session starts without the old one's messages.
void ClientPrivate::forgetQueuedMessages()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    if (!unacknowledged.empty())
        qCWarning(lcMmqClient) << unacknowledged.size()
                               << "unacknowledged messages dropped: the client id or session changed";
    unacknowledged.clear();
}

// ---- owner thread --------------------------------------------------------

void ClientPrivate::deliverEvents()
{
    QPointer<Client> guard(q_ptr);
    for (;;) {
        // The whole batch in one step, so the network thread is held up once.
        std::deque<ClientEvent> batch;
        {
            std::lock_guard<std::mutex> lock(eventMutex);
            if (events.empty()) {
                // Cleared only while the queue is seen empty under the lock. An event posted a
                // moment later finds the flag down and can queue a new delivery.
                ownerNotified = false;
                return;
            }
            batch.swap(events);
        }
        for (const ClientEvent &event : batch) {
            // After this call the object itself may be gone, so the guard is checked before any
            // member is used again. The batch is a local variable and outlives the client.
            dispatch(event);
            // A receiver may have destroyed the client.
            if (!guard)
                return;
        }
    }
}

void ClientPrivate::dispatch(const ClientEvent &event)
{
    Q_Q(Client);
    switch (event.kind) {
    case ClientEvent::Connected:
        // The state changes before the signal, so a receiver that asks isConnectedToHost() gets
        // the new answer. No member may be used after an emit here, since the receiver may delete
        // the client.
        connected = true;
        emit q->connected();
        break;
    case ClientEvent::Disconnected:
        connected = false;
        emit q->disconnected();
        break;
    case ClientEvent::Error:
        emit q->error(ClientError(event.code));
        break;
    case ClientEvent::Received:
        emit q->received(event.message);
        break;
    case ClientEvent::Subscribed: {
        // Taking the entry out pairs each answer with one request. An id without an entry gives an
        // empty topic, and no signal is sent.
        const auto entry = pendingSubscriptions.take(event.mid);
        if (!entry.first.isEmpty())
            emit q->subscribed(entry.first, quint8(event.code));
        break;
    }
    case ClientEvent::Unsubscribed: {
        const QString topic = pendingUnsubscriptions.take(event.mid);
        if (!topic.isEmpty())
            emit q->unsubscribed(topic);
        break;
    }
    case ClientEvent::Published:
        emit q->published(quint16(event.mid));
        break;
    }
}

// ---- Client --------------------------------------------------------------

Client::Client(const QHostAddress &host, quint16 port, QObject *parent)
    : QObject(parent)
    , d_ptr(new ClientPrivate(this))
{
    // Has to come before start(), which creates the libmosquitto handle. The settings below are
    // written without the lock because the network thread does not exist yet.
    initLibrary();
    Q_D(Client);
    d->settings.host = host;
    d->settings.port = port;
    d->settings.clientId = generatedClientId();
    d->start();
}

Client::~Client()
{
    Q_D(Client);
    d->stop();
}

// The value is returned as a copy made under the lock, as the settings are shared with the network
// thread.
#define MMQ_SETTING_GETTER(Type, name)                                                                       \
    Type Client::name() const                                                                                \
    {                                                                                                        \
        Q_D(const Client);                                                                                   \
        std::lock_guard<std::mutex> lock(d->mutex);                                                          \
        return d->settings.name;                                                                             \
    }
#define MMQ_SETTING_SETTER(Type, name, setter)                                                               \
    void Client::setter(Type value)                                                                          \
    {                                                                                                        \
        Q_D(Client);                                                                                         \
        std::lock_guard<std::mutex> lock(d->mutex);                                                          \
        d->settings.name = value;                                                                            \
    }

MMQ_SETTING_GETTER(QHostAddress, host)
MMQ_SETTING_SETTER(const QHostAddress &, host, setHost)
MMQ_SETTING_GETTER(QString, hostName)
MMQ_SETTING_SETTER(const QString &, hostName, setHostName)
MMQ_SETTING_GETTER(quint16, port)
MMQ_SETTING_SETTER(quint16, port, setPort)
MMQ_SETTING_GETTER(QString, clientId)
MMQ_SETTING_GETTER(QString, username)
MMQ_SETTING_SETTER(const QString &, username, setUsername)
MMQ_SETTING_GETTER(QByteArray, password)
MMQ_SETTING_SETTER(const QByteArray &, password, setPassword)
MMQ_SETTING_GETTER(quint16, keepAlive)
MMQ_SETTING_SETTER(quint16, keepAlive, setKeepAlive)
MMQ_SETTING_GETTER(bool, cleanSession)
MMQ_SETTING_SETTER(bool, cleanSession, setCleanSession)
MMQ_SETTING_GETTER(bool, willRetain)
MMQ_SETTING_SETTER(bool, willRetain, setWillRetain)

#undef MMQ_SETTING_GETTER
#undef MMQ_SETTING_SETTER

void Client::setClientId(const QString &clientId)
{
    Q_D(Client);
    std::lock_guard<std::mutex> lock(d->mutex);
    // A persistent session needs an identifier, so an empty one is replaced.
    d->settings.clientId = clientId.isEmpty() ? generatedClientId() : clientId;
}

bool Client::autoReconnect() const
{
    Q_D(const Client);
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->autoReconnect;
}

// Not part of the settings copied for an attempt: scheduleReconnect() reads it when a connection
// ends or fails. An attempt already scheduled still takes place after it is switched off.
void Client::setAutoReconnect(bool autoReconnect)
{
    Q_D(Client);
    std::lock_guard<std::mutex> lock(d->mutex);
    d->autoReconnect = autoReconnect;
}

bool Client::isConnectedToHost() const
{
    Q_D(const Client);
    return d->connected;
}

void Client::connectToHost()
{
    Q_D(Client);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->wantConnected = true;
        d->attemptNow = true;
        // A request by the owner starts the delays over, and attemptNow cuts short a wait that is
        // still running.
        d->backoffMs = FirstBackoffMs;
    }
    d->wake.notify_all();
}

void Client::disconnectFromHost()
{
    Q_D(Client);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // Cleared before the disconnect below, so that connectionClosed() takes the end for a
        // deliberate one and reports no error. If the broker has not answered yet, onConnect()
        // sees the flag and disconnects then.
        d->wantConnected = false;
        d->attemptNow = false;
    }
    d->wake.notify_all();
    std::lock_guard<std::mutex> lock(d->apiMutex);
    mosquitto_disconnect(d->mosq.get());
}

quint16 Client::subscribe(const QString &topic, quint8 qos)
{
    Q_D(Client);
    int mid = 0;
    int rc;
    {
        std::lock_guard<std::mutex> lock(d->apiMutex);
        rc = mosquitto_subscribe(d->mosq.get(), &mid, topic.toUtf8().constData(), std::min<int>(qos, 2));
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        qCDebug(lcMmqClient) << "subscribe" << topic << "not sent:" << mosquitto_strerror(rc);
        return 0;
    }
    // Inserting after the request was sent is early enough: the answer reaches dispatch() through
    // this thread's event loop, which cannot run before this function returns. The map is used on
    // the owner's thread only and needs no lock.
    d->pendingSubscriptions.insert(mid, qMakePair(topic, qos));
    return quint16(mid);
}

quint16 Client::unsubscribe(const QString &topic)
{
    Q_D(Client);
    int mid = 0;
    int rc;
    {
        std::lock_guard<std::mutex> lock(d->apiMutex);
        rc = mosquitto_unsubscribe(d->mosq.get(), &mid, topic.toUtf8().constData());
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        qCDebug(lcMmqClient) << "unsubscribe" << topic << "not sent:" << mosquitto_strerror(rc);
        return 0;
    }
    d->pendingUnsubscriptions.insert(mid, topic);
    return quint16(mid);
}

quint16 Client::publish(const Message &message)
{
    Q_D(Client);
    if (message.topic().isEmpty()) {
        qCWarning(lcMmqClient) << "publish: a message needs a topic; nothing sent";
        return 0;
    }
    const QByteArray topic = message.topic().toUtf8();
    const QByteArray payload = message.payload();
    const int qos = std::min<int>(message.qos(), 2);
    int mid = 0;
    int rc;
    {
        std::lock_guard<std::mutex> api(d->apiMutex);
        // Held across the send for QoS 1 and 2. The acknowledgement could otherwise reach
        // onPublish() before the id is inserted, and the id would then stay in the set and take up
        // room for good.
        std::unique_lock<std::mutex> queue(d->queueMutex, std::defer_lock);
        if (qos > 0) {
            queue.lock();
            // With a limit of 1000 and 1000 messages waiting, the next one is refused. A limit of
            // 0 refuses every QoS 1 and 2 message, while QoS 0 is not counted.
            if (int(d->unacknowledged.size()) >= d->maxQueued) {
                qCWarning(lcMmqClient)
                    << "publish to" << message.topic() << "refused:" << d->unacknowledged.size()
                    << "messages already wait to be sent";
                return 0;
            }
        }
        rc = mosquitto_publish(d->mosq.get(), &mid, topic.constData(), payload.size(), payload.constData(),
                               qos, message.retain());
        // Without a connection libmosquitto keeps a QoS 1 or 2 message and
        // sends it once connected: it is queued, not lost.
        if (qos > 0 && (rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN)) {
            d->unacknowledged.insert(mid);
            return quint16(mid);
        }
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        qCWarning(lcMmqClient) << "publish to" << message.topic() << "not sent:" << mosquitto_strerror(rc);
        return 0;
    }
    return quint16(mid);
}

int Client::maxQueuedMessages() const
{
    Q_D(const Client);
    std::lock_guard<std::mutex> lock(d->queueMutex);
    return d->maxQueued;
}

void Client::setMaxQueuedMessages(int count)
{
    Q_D(Client);
    std::lock_guard<std::mutex> lock(d->queueMutex);
    // Negative limits become 0. Lowering the limit drops nothing already queued; it only refuses
    // new messages until enough have been acknowledged.
    d->maxQueued = std::max(count, 0);
}

int Client::queuedMessageCount() const
{
    Q_D(const Client);
    std::lock_guard<std::mutex> lock(d->queueMutex);
    return int(d->unacknowledged.size());
}

} // namespace MMQ
