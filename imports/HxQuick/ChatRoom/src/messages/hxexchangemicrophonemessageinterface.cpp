/*
 * Carries microphone exchange messages between QML, the MQTT service and the kernel. Outgoing, a
 * map from QML is split into four text fields on the send manager and sent. Incoming, the listener
 * filters by path and current kernel, the manager converts the JSON to a map, and the kernel's
 * signal passes it on. Nothing is stored here about who holds the microphone.
 */
#include "hxexchangemicrophonemessageinterface.h"

#include "hxchatkernel.h"
#include "hxchatlistener.h"
#include "hxsendmessagemanager.h"
#include "hxsendstagemessages.h"

class HxExchangeMicrophoneMessageInterfacePrivate
{
public:
    explicit HxExchangeMicrophoneMessageInterfacePrivate(HxExchangeMicrophoneMessageInterface *q)
        : message(new HxSendExchangeMicrophoneMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("chat/exchange_microphone_create")},
                   &HxExchangeMicrophoneMessageInterface::handleMessage)
    {
    }
    ~HxExchangeMicrophoneMessageInterfacePrivate() { delete manager; }

    // Keep this order: the manager's initializer uses the message, and the listener's constructor
    // announces q to the MQTT service, so it follows the other two.
    HxSendExchangeMicrophoneMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
};

HxExchangeMicrophoneMessageInterface::HxExchangeMicrophoneMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxExchangeMicrophoneMessageInterfacePrivate(this))
{
}

HxExchangeMicrophoneMessageInterface::~HxExchangeMicrophoneMessageInterface() = default;

QStringList HxExchangeMicrophoneMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxExchangeMicrophoneMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxExchangeMicrophoneMessageInterface::handleMessage(HxChatKernel *kernel, const QString &path,
                                                         const QJsonObject &data)
{
    Q_D(HxExchangeMicrophoneMessageInterface);
    // Emitted on the kernel the listener supplied, so receivers connect to the kernel and not to
    // this object.
    Q_EMIT kernel->exchangeMicrophone(d->manager->receive(path, data));
}

void HxExchangeMicrophoneMessageInterface::slotSendMessage(const QVariantMap &message)
{
    Q_D(HxExchangeMicrophoneMessageInterface);
    // All four fields are set on every call. A key missing from the map gives an empty string, so
    // a map with only destUserID still passes an empty name, type and status instead of skipping
    // those setters.
    d->manager->setDestUserName(message.value(QStringLiteral("destUserName")).toString());
    d->manager->setDestUserID(message.value(QStringLiteral("destUserID")).toString());
    d->manager->setDestUserType(message.value(QStringLiteral("destUserType")).toString());
    d->manager->setExchangeStatus(message.value(QStringLiteral("exchangeStatus")).toString());
    d->manager->send();
}
