#include "hxcreateannouncementmessageinterface.h"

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

class HxCreateAnnouncementMessageInterfacePrivate
{
public:
    explicit HxCreateAnnouncementMessageInterfacePrivate(HxCreateAnnouncementMessageInterface *q)
        : message(new HxSendCreateAnnouncementMessage(q))
        , manager(new HxSendMessageManager(message))
    {
    }
    ~HxCreateAnnouncementMessageInterfacePrivate() { delete manager; }

    HxSendCreateAnnouncementMessage *message;
    HxSendMessageManager *manager;
};

HxCreateAnnouncementMessageInterface::HxCreateAnnouncementMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxCreateAnnouncementMessageInterfacePrivate(this))
{
    HxMqttService::instance()->attach(this);
}

HxCreateAnnouncementMessageInterface::~HxCreateAnnouncementMessageInterface() = default;

QStringList HxCreateAnnouncementMessageInterface::paths() const
{
    return {QStringLiteral("chat/announcement_create")};
}

void HxCreateAnnouncementMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_D(HxCreateAnnouncementMessageInterface);
    HxChatKernel *kernel = d->manager->kernel();
    if (!kernel)
        return;
    const QVariantMap map = d->manager->receive(path, data);
    // Shown in the list and, marked by its type, on the discussion board.
    kernel->announcementListViewHandler()->slotAppendData(map);
    kernel->studentDiscussListViewHandler()->slotAppendData(true, map);
}

void HxCreateAnnouncementMessageInterface::slotSendMessage(const QString &message)
{
    Q_D(HxCreateAnnouncementMessageInterface);
    d->manager->setMessageBody(message);
    d->manager->send();
}

void HxCreateAnnouncementMessageInterface::slotUploadMessage(const QStringList &imageList)
{
    if (HxChatKernel *kernel = d_func()->manager->kernel())
        kernel->uploadImages(imageList);
}
