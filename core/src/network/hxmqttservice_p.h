#pragma once

#include "hxmqttconnectioninterface.h"
#include "hxmqttinterface.h"
#include "hxmqttservice.h"

#include <mmqclient.h>

#include <QHash>
#include <QMap>
#include <QVector>

class HxMqttServicePrivate
{
    Q_DECLARE_PUBLIC(HxMqttService)

public:
    explicit HxMqttServicePrivate(HxMqttService *q);
    // The fuzz target of the dispatch (core/fuzz) hands its messages to
    // onReceived() through these, as the client's received() does.
    static HxMqttServicePrivate *get(HxMqttService *service) { return service->d_func(); }

    void onConnected();
    void onDisconnected();
    void onError(MMQ::ClientError code);
    MIVONLIVECORE_EXPORT void onReceived(const MMQ::Message &message);

    // `serial` tells a registration from a later one of an object that
    // happens to have the same address.
    struct MessageListener
    {
        QObject *object;
        HxMqttInterface *listener;
        quint64 serial;
    };
    struct ConnectionListener
    {
        QObject *object;
        HxMqttConnectionInterface *listener;
        quint64 serial;
    };
    // The listeners of `path`, in attach order.
    QVector<MessageListener> listenersOf(const QString &path);

    template<typename Entry>
    static bool stillAttached(const QHash<QObject *, Entry> &hash, const Entry &entry)
    {
        const auto it = hash.constFind(entry.object);
        return it != hash.constEnd() && it->serial == entry.serial;
    }

    HxMqttService *const q_ptr;
    QString messageTopic;
    QMap<QString, quint8> topics;
    QVector<MessageListener> messageListeners;
    QHash<QObject *, MessageListener> messageListenerHash;
    QVector<ConnectionListener> connectionListeners;
    QHash<QObject *, ConnectionListener> connectionListenerHash;
    // Each path's listeners, gathered from their paths() on the first message
    // after someone attached or detached: a message's path then picks its
    // listeners at once, instead of every listener being asked for its list
    // with every message.
    QHash<QString, QVector<MessageListener>> listenersByPath;
    bool listenersByPathStale = true;
    quint64 nextSerial = 1;
    // Raised by every detach, so a delivery knows whether anyone has left.
    quint64 detaches = 0;
    // Topic of the message whose listeners are running (see deliveringTopic()).
    QString deliveringTopic;
    std::unique_ptr<MMQ::Client> client;
};
