/*
 * Sends the order to oust a student and carries out the broadcast that follows. Sending goes
 * through the manager: the slots set the target and the new status on it, then call send().
 * Receiving goes from onMessage() through the listener to handleMessage(), which has the manager
 * parse the data and then changes the student list. Sending alone leaves the list as it is.
 */
#include "hxoustmessageinterface.h"

#include "hxchatkernel.h"
#include "hxchatlistener.h"
#include "hxquestionanswerlistviewhandler.h"
#include "hxsendmessagemanager.h"
#include "hxsendmoderationmessages.h"
#include "hxstudentlistviewhandler.h"

class HxOustMessageInterfacePrivate
{
public:
    // The manager takes the message, so message has to be declared, and thus initialized, before
    // manager.
    explicit HxOustMessageInterfacePrivate(HxOustMessageInterface *q)
        : message(new HxSendOustMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("chat/oust_update")}, &HxOustMessageInterface::handleMessage)
    {
    }
    ~HxOustMessageInterfacePrivate() { delete manager; }

    HxSendOustMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
};

HxOustMessageInterface::HxOustMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxOustMessageInterfacePrivate(this))
{
}

HxOustMessageInterface::~HxOustMessageInterface() = default;

QStringList HxOustMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxOustMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxOustMessageInterface::handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data)
{
    Q_D(HxOustMessageInterface);
    const QVariantMap map = d->manager->receive(path, data);
    const QString userID = map.value(QStringLiteral("userID")).toString();
    HxStudentListViewHandler *students = kernel->studentListViewHandler();
    // The mark has to come before the removal, since afterwards there is no row left to mark. A
    // map without isOust reads as 0.
    students->slotChangeIsOustAtUserID(userID, map.value(QStringLiteral("isOust")).toInt());
    students->slotRemoveDataAtUserID(userID);
}

void HxOustMessageInterface::slotSendMessage(const QString &userID)
{
    // A student not listed reads as -1, which sends 0.
    HxChatKernel *kernel = HxChatKernel::instance();
    slotSendMessage(userID, kernel ? kernel->studentListViewHandler()->slotGetIsOustAtUserID(userID) : -1);
}

void HxOustMessageInterface::slotSendMessage(const QString &userID, int isOust)
{
    Q_D(HxOustMessageInterface);
    d->manager->setDestUserID(userID);
    // The status passed in is turned round: 0 sends 1, while 1 or -1 sends 0.
    d->manager->setIsEnabled(isOust == 0 ? 1 : 0);
    d->manager->send();
}
