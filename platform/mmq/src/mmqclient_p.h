#pragma once

#include "mmqclient.h"

#include <QHash>

#include <unordered_set>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct mosquitto;
struct mosquitto_message;

namespace MMQ {

struct MosquittoDeleter
{
    void operator()(mosquitto *mosq) const;
};
using MosquittoPtr = std::unique_ptr<mosquitto, MosquittoDeleter>;

// What the owner's thread needs to open a connection; copied by the network
// thread under the lock at each attempt.
struct ClientSettings
{
    QHostAddress host;
    QString hostName;
    quint16 port = 1883;
    QString clientId;
    QString username;
    QByteArray password;
    quint16 keepAlive = 60;
    bool cleanSession = true;
    bool willRetain = false;
};

// Something that happened on the network thread, to be told on the owner's.
struct ClientEvent
{
    enum Kind { Connected, Disconnected, Error, Received, Subscribed, Unsubscribed, Published };
    explicit ClientEvent(Kind kind)
        : kind(kind)
    {
    }
    Kind kind;
    int code = 0;
    int mid = 0;
    Message message;
};

class ClientPrivate
{
public:
    using Clock = std::chrono::steady_clock;

    explicit ClientPrivate(Client *q);

    // Owner thread.
    void start();
    void stop();
    void deliverEvents();
    void dispatch(const ClientEvent &event);

    // Network thread.
    void run();
    void openConnection(const ClientSettings &settings);
    void connectionClosed();
    void scheduleReconnect();
    void flushDisconnect();
    void post(ClientEvent event);
    void notifyOwner();
    int loopTimeoutMs() const;
    bool batchDue() const;

    static void onConnect(mosquitto *, void *obj, int rc);
    static void onDisconnect(mosquitto *, void *obj, int rc);
    static void onMessage(mosquitto *, void *obj, const mosquitto_message *message);
    static void onSubscribe(mosquitto *, void *obj, int mid, int count, const int *granted);
    static void onUnsubscribe(mosquitto *, void *obj, int mid);
    static void onPublish(mosquitto *, void *obj, int mid);
    void forgetQueuedMessages();

    Client *q_ptr;

    // Shared between the threads, under `mutex`.
    mutable std::mutex mutex;
    std::condition_variable wake;
    ClientSettings settings;
    bool wantConnected = false;
    bool attemptNow = false;
    bool quit = false;
    bool autoReconnect = false;
    Clock::time_point nextAttempt;

    // The libmosquitto handle: replaced (reinitialised) only by the network
    // thread while no connection is open, under `apiMutex`, which the
    // owner's calls into libmosquitto also take.
    std::mutex apiMutex;
    MosquittoPtr mosq;
    std::string mosqClientId;
    bool mosqCleanSession = true;

    // Network thread only.
    std::thread thread;
    bool socketOpen = false;
    bool gotConnack = false;
    bool sessionUp = false;
    int disconnectRc = 0;
    int backoffMs = 1000;
    std::string lastTopic;
    QString lastTopicText;

    // QoS 1 and 2 messages that libmosquitto holds until the broker has
    // acknowledged them, kept while the connection is down and sent (again)
    // once it is up: their ids, under `queueMutex`. Taken after `apiMutex`.
    mutable std::mutex queueMutex;
    std::unordered_set<int> unacknowledged;
    int maxQueued = 1000;

    // Events waiting for the owner's thread, and whether a call to deliver
    // them is on its way, under `eventMutex`.
    std::mutex eventMutex;
    std::deque<ClientEvent> events;
    bool ownerNotified = false;
    // Network thread only: when the waiting batch is due, if it is not on its
    // way yet.
    Clock::time_point batchDeadline;

    // Owner thread only.
    bool connected = false;
    QHash<int, QPair<QString, quint8>> pendingSubscriptions;
    QHash<int, QString> pendingUnsubscriptions;

    Q_DECLARE_PUBLIC(Client)
};

} // namespace MMQ
