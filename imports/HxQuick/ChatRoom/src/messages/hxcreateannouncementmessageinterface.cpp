/*
 * Sends announcements and feeds broadcast ones into two list views. Outgoing text is set on the
 * send manager and then sent; nothing is added to the lists at that point. An incoming message
 * goes from onMessage() through the listener's checks to handleMessage(), where the same manager
 * turns it into the map both views receive. Image upload bypasses the message and goes straight to
 * the kernel.
 */
#include "hxcreateannouncementmessageinterface.h"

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

class HxCreateAnnouncementMessageInterfacePrivate
{
public:
    explicit HxCreateAnnouncementMessageInterfacePrivate(HxCreateAnnouncementMessageInterface *q)
        : message(new HxSendCreateAnnouncementMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("chat/announcement_create")},
                   &HxCreateAnnouncementMessageInterface::handleMessage)
    {
    }
    ~HxCreateAnnouncementMessageInterfacePrivate() { delete manager; }

    // Members are constructed in this order: the manager needs the message, and the listener comes
    // last because making it attaches q to the MQTT service.
    HxSendCreateAnnouncementMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
};

HxCreateAnnouncementMessageInterface::HxCreateAnnouncementMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxCreateAnnouncementMessageInterfacePrivate(this))
{
}

// Defaulted here rather than in the header because QScopedPointer needs the complete private class
// to delete it.
HxCreateAnnouncementMessageInterface::~HxCreateAnnouncementMessageInterface() = default;

QStringList HxCreateAnnouncementMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxCreateAnnouncementMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxCreateAnnouncementMessageInterface::handleMessage(HxChatKernel *kernel, const QString &path,
                                                         const QJsonObject &data)
{
    Q_D(HxCreateAnnouncementMessageInterface);
    const QVariantMap map = d->manager->receive(path, data);
    // Shown in the list and, marked by its type, on the discussion board.
    kernel->announcementListViewHandler()->slotAppendData(map);
    // Both views get the one map from a single receive() call, so they show the same data.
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
    // Without a kernel the image list is dropped silently. No announcement is sent from here; the
    // kernel takes over the upload.
    if (HxChatKernel *kernel = d_func()->manager->kernel())
        kernel->uploadImages(imageList);
}
