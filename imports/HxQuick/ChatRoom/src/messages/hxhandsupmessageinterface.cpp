#include "hxhandsupmessageinterface.h"

#include "hxchatkernel.h"
#include "hxmqttservice.h"
#include "hxsendmessagemanager.h"
#include "hxsendstagemessages.h"

class HxHandsupMessageInterfacePrivate
{
public:
    explicit HxHandsupMessageInterfacePrivate(HxHandsupMessageInterface *q)
        : message(new HxSendHandsupMessage(q))
        , manager(new HxSendMessageManager(message))
    {
    }
    ~HxHandsupMessageInterfacePrivate() { delete manager; }

    HxSendHandsupMessage *message;
    HxSendMessageManager *manager;
};

HxHandsupMessageInterface::HxHandsupMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxHandsupMessageInterfacePrivate(this))
{
    HxMqttService::instance()->attach(this);
}

HxHandsupMessageInterface::~HxHandsupMessageInterface() = default;

QStringList HxHandsupMessageInterface::paths() const
{
    return {QStringLiteral("call/handsup")};
}

void HxHandsupMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_D(HxHandsupMessageInterface);
    if (!d->manager->kernel())
        return;
    Q_EMIT signalMessageReceived(d->manager->receive(path, data));
}

void HxHandsupMessageInterface::slotSendMessage(const QVariantMap &message)
{
    HxChatKernel *kernel = HxChatKernel::instance();
    if (!kernel || kernel->activePusher() != kernel->userID()) {
        // Only the teacher who is pushing decides; the host program says so.
        if (kernel)
            Q_EMIT kernel->handsupTip();
        return;
    }
    slotSendIsHandupMessage(message);
}

void HxHandsupMessageInterface::slotSendIsHandupMessage(const QVariantMap &message)
{
    Q_D(HxHandsupMessageInterface);
    d->manager->setIsHandsup(message.value(QStringLiteral("isHandsup")).toInt());
    d->manager->send();
}
