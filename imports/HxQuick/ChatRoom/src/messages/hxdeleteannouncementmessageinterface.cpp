#include "hxdeleteannouncementmessageinterface.h"

#include "hxannouncementlistviewhandler.h"
#include "hxchatglobal.h"
#include "hxchatkernel.h"
#include "hxdiscusslistviewhandler.h"
#include "hxmessagecontent.h"
#include "hxmqttservice.h"
#include "hxquestionanswerlistviewhandler.h"
#include "hxsendmessagemanager.h"
#include "hxsendqamessages.h"

#include <QJsonArray>
#include <QJsonObject>

class HxDeleteAnnouncementMessageInterfacePrivate
{
public:
    explicit HxDeleteAnnouncementMessageInterfacePrivate(HxDeleteAnnouncementMessageInterface *q)
        : message(new HxSendDeleteAnnouncementMessage(q))
        , manager(new HxSendMessageManager(message))
    {
    }
    ~HxDeleteAnnouncementMessageInterfacePrivate() { delete manager; }

    HxSendDeleteAnnouncementMessage *message;
    HxSendMessageManager *manager;
};

HxDeleteAnnouncementMessageInterface::HxDeleteAnnouncementMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxDeleteAnnouncementMessageInterfacePrivate(this))
{
    HxMqttService::instance()->attach(this);
}

HxDeleteAnnouncementMessageInterface::~HxDeleteAnnouncementMessageInterface() = default;

QStringList HxDeleteAnnouncementMessageInterface::paths() const
{
    return {QStringLiteral("chat/announcement_delete")};
}

void HxDeleteAnnouncementMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_D(HxDeleteAnnouncementMessageInterface);
    HxChatKernel *kernel = d->manager->kernel();
    if (!kernel)
        return;
    const qlonglong id = d->manager->receive(path, data).value(QStringLiteral("messageID")).toLongLong();
    kernel->announcementListViewHandler()->slotRemoveDataAtMessageID(id);
    kernel->studentDiscussListViewHandler()->slotRemoveDataAtMessageID(id);
}

void HxDeleteAnnouncementMessageInterface::slotSendMessage(qlonglong messageID)
{
    Q_D(HxDeleteAnnouncementMessageInterface);
    d->manager->setDestMessageID(messageID);
    d->manager->send();
}
