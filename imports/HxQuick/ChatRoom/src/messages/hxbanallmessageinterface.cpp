#include "hxbanallmessageinterface.h"

#include "hxchatkernel.h"
#include "hxmqttservice.h"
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
    {
    }
    ~HxBanAllMessageInterfacePrivate() { delete manager; }

    HxSendBanAllMessage *message;
    HxSendMessageManager *manager;
};

HxBanAllMessageInterface::HxBanAllMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxBanAllMessageInterfacePrivate(this))
{
    HxMqttService::instance()->attach(this);
}

HxBanAllMessageInterface::~HxBanAllMessageInterface() = default;

QStringList HxBanAllMessageInterface::paths() const
{
    return {QStringLiteral("chat/ban_all_update")};
}

void HxBanAllMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_D(HxBanAllMessageInterface);
    HxChatKernel *kernel = d->manager->kernel();
    if (!kernel)
        return;
    const QVariantMap map = d->manager->receive(path, data);
    Q_EMIT signalMessageReceived(map);
}

void HxBanAllMessageInterface::slotSendMessage(const QVariantMap &message)
{
    Q_D(HxBanAllMessageInterface);
    d->manager->setIsBanAll(message.value(QStringLiteral("isBanAll")).toInt());
    d->manager->send();
}
