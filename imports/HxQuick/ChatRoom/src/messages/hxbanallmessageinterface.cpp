/*
 * Sends the isBanAll switch through the message manager and hands the broadcast on as a signal. A
 * message on chat/ban_all_update passes from onMessage through the listener to handleMessage,
 * which emits the map the manager makes of it. The switch's state is not kept in this class.
 */
#include "hxbanallmessageinterface.h"

#include "hxchatkernel.h"
#include "hxchatlistener.h"
#include "hxquestionanswerlistviewhandler.h"
#include "hxsendmessagemanager.h"
#include "hxsendmoderationmessages.h"
#include "hxstudentlistviewhandler.h"

class HxBanAllMessageInterfacePrivate
{
public:
    explicit HxBanAllMessageInterfacePrivate(HxBanAllMessageInterface *q)
        : message(new HxSendBanAllMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("chat/ban_all_update")}, &HxBanAllMessageInterface::handleMessage)
    {
    }
    ~HxBanAllMessageInterfacePrivate() { delete manager; }

    // Built before manager, which takes it in its initialiser, so the order of these members
    // matters.
    HxSendBanAllMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
};

HxBanAllMessageInterface::HxBanAllMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxBanAllMessageInterfacePrivate(this))
{
}

HxBanAllMessageInterface::~HxBanAllMessageInterface() = default;

QStringList HxBanAllMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxBanAllMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxBanAllMessageInterface::handleMessage(HxChatKernel *, const QString &path, const QJsonObject &data)
{
    Q_D(HxBanAllMessageInterface);
    const QVariantMap map = d->manager->receive(path, data);
    // The kernel is not needed here: whoever is connected to the signal acts on the map.
    Q_EMIT signalMessageReceived(map);
}

void HxBanAllMessageInterface::slotSendMessage(const QVariantMap &message)
{
    Q_D(HxBanAllMessageInterface);
    // A map without the key reads as 0, and the field has to be set before send.
    d->manager->setIsBanAll(message.value(QStringLiteral("isBanAll")).toInt());
    d->manager->send();
}
