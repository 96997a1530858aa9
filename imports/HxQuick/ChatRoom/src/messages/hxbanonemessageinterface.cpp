/*
 * Sends a change of one student's ban and brings the broadcast result into the student list. The
 * slot with only a user id looks up the student's present flag and passes it to the other slot,
 * which sends the opposite state. The list changes when the broadcast on chat/ban_one_update
 * arrives, not when the request is sent.
 */
#include "hxbanonemessageinterface.h"

#include "hxchatkernel.h"
#include "hxchatlistener.h"
#include "hxquestionanswerlistviewhandler.h"
#include "hxsendmessagemanager.h"
#include "hxsendmoderationmessages.h"
#include "hxstudentlistviewhandler.h"

class HxBanOneMessageInterfacePrivate
{
public:
    explicit HxBanOneMessageInterfacePrivate(HxBanOneMessageInterface *q)
        : message(new HxSendBanOneMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("chat/ban_one_update")}, &HxBanOneMessageInterface::handleMessage)
    {
    }
    ~HxBanOneMessageInterfacePrivate() { delete manager; }

    // Has to stand before manager, which is built from it.
    HxSendBanOneMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
};

HxBanOneMessageInterface::HxBanOneMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxBanOneMessageInterfacePrivate(this))
{
}

HxBanOneMessageInterface::~HxBanOneMessageInterface() = default;

QStringList HxBanOneMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxBanOneMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxBanOneMessageInterface::handleMessage(HxChatKernel *kernel, const QString &path,
                                             const QJsonObject &data)
{
    Q_D(HxBanOneMessageInterface);
    const QVariantMap map = d->manager->receive(path, data);
    // A map without these keys reads as an empty user id and the flag 0.
    kernel->studentListViewHandler()->slotChangeIsBanAtUserID(map.value(QStringLiteral("userID")).toString(),
                                                              map.value(QStringLiteral("isBanOne")).toInt());
}

void HxBanOneMessageInterface::slotSendMessage(const QString &userID, int isBan)
{
    Q_D(HxBanOneMessageInterface);
    d->manager->setDestUserID(userID);
    // isBan is the flag as it stands now, and the status is derived from it: 0 sends 1, while 1
    // and the -1 of an unlisted student both send 0.
    d->manager->setSpeakingStatus(isBan == 0 ? 1 : 0);
    d->manager->send();
}

void HxBanOneMessageInterface::slotSendMessage(const QString &userID)
{
    // A student not listed reads as -1, which sends 0.
    HxChatKernel *kernel = HxChatKernel::instance();
    slotSendMessage(userID, kernel ? kernel->studentListViewHandler()->slotGetIsBanAtUserID(userID) : -1);
}
