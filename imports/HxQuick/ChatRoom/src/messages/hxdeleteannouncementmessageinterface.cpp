/*
 * Requests the deletion of an announcement by its ID and removes it from two list views when the
 * deletion message arrives. Sending leaves the views untouched; rows go only in handleMessage(),
 * which the listener calls after its path and kernel checks. One send manager serves both
 * directions: it carries the ID out and unpacks the incoming message.
 */
#include "hxdeleteannouncementmessageinterface.h"

#include "hxannouncementlistviewhandler.h"
#include "hxchatglobal.h"
#include "hxchatkernel.h"
#include "hxchatlistener.h"
#include "hxdiscusslistviewhandler.h"
#include "hxmessagecontent.h"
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
        , listener(q, {QStringLiteral("chat/announcement_delete")},
                   &HxDeleteAnnouncementMessageInterface::handleMessage)
    {
    }
    // The raw manager pointer has no parent or smart pointer here, so it is deleted by hand. The
    // listener member is destroyed after this body has run.
    ~HxDeleteAnnouncementMessageInterfacePrivate() { delete manager; }

    HxSendDeleteAnnouncementMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
};

HxDeleteAnnouncementMessageInterface::HxDeleteAnnouncementMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxDeleteAnnouncementMessageInterfacePrivate(this))
{
}

// The private class is complete only in this source file, so the destructor that deletes it
// through d_ptr has to be defined here.
HxDeleteAnnouncementMessageInterface::~HxDeleteAnnouncementMessageInterface() = default;

QStringList HxDeleteAnnouncementMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxDeleteAnnouncementMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxDeleteAnnouncementMessageInterface::handleMessage(HxChatKernel *kernel, const QString &path,
                                                         const QJsonObject &data)
{
    Q_D(HxDeleteAnnouncementMessageInterface);
    // A messageID of 42 or "42" gives 42; a missing or non-numeric one gives 0, and the removals
    // below are still called with that 0.
    const qlonglong id = d->manager->receive(path, data).value(QStringLiteral("messageID")).toLongLong();
    kernel->announcementListViewHandler()->slotRemoveDataAtMessageID(id);
    kernel->studentDiscussListViewHandler()->slotRemoveDataAtMessageID(id);
}

void HxDeleteAnnouncementMessageInterface::slotSendMessage(qlonglong messageID)
{
    Q_D(HxDeleteAnnouncementMessageInterface);
    // The ID must be set before send(), which takes no arguments and relies on what the manager
    // was given.
    d->manager->setDestMessageID(messageID);
    d->manager->send();
}
