/*
 * Sends chat text to the teacher board, and for arriving messages raises the mention signal and
 * fills the discussion list. The path is that of the student board: the manager sends, and
 * onMessage() leads through the listener to handleMessage(). Here the parsed map also carries two
 * mention entries, which go out by the kernel's signal and are taken off before the receiver gets
 * the row.
 */
#include "hxteachermessageinterface.h"

#include "hxboardreceiver.h"
#include "hxchatkernel.h"
#include "hxchatlistener.h"
#include "hxdiscusslistviewhandler.h"
#include "hxsendboardmessage.h"
#include "hxsendmessagemanager.h"

#include <QJsonObject>

class HxTeacherMessageInterfacePrivate
{
public:
    explicit HxTeacherMessageInterfacePrivate(HxTeacherMessageInterface *q)
        : message(new HxSendTeacherMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("chat/teacher_message_create")},
                   &HxTeacherMessageInterface::handleMessage)
    {
    }
    ~HxTeacherMessageInterfacePrivate() { delete manager; }

    HxSendTeacherMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
    HxBoardReceiver receiver;
};

HxTeacherMessageInterface::HxTeacherMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxTeacherMessageInterfacePrivate(this))
{
}

HxTeacherMessageInterface::~HxTeacherMessageInterface() = default;

QStringList HxTeacherMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxTeacherMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxTeacherMessageInterface::handleMessage(HxChatKernel *kernel, const QString &path,
                                              const QJsonObject &data)
{
    Q_D(HxTeacherMessageInterface);
    // Not const, since the mention entries are removed further down.
    QVariantMap map = d->manager->receive(path, data);
    // Every administration message reaches the host window, complete or not.
    Q_EMIT kernel->atTheTeacher(map.value(QStringLiteral("atUserID")).toList(),
                                map.value(QStringLiteral("atMessageBody")).toString());
    // A complete map has the 7 keys of a row plus atUserID and atMessageBody. A new key in the
    // parser would change this number, and the check has to follow.
    if (map.size() != 9)
        return;
    // Both were used by the signal above; without them the row has the same 7 keys as one of the
    // student board.
    map.remove(QStringLiteral("atUserID"));
    map.remove(QStringLiteral("atMessageBody"));
    const QString time = data.value(QLatin1String("time")).toString();
    // The false marks the teacher board; the student board passes true in this place.
    d->receiver.append(kernel->teacherDiscussListViewHandler(), false, time, map);
}

void HxTeacherMessageInterface::slotSendMessage(const QString &message)
{
    Q_D(HxTeacherMessageInterface);
    d->manager->setMessageBody(message);
    d->manager->send();
}

void HxTeacherMessageInterface::slotUploadMessage(const QStringList &imageList)
{
    // The kernel comes from the manager and may be null, in which case the images are ignored.
    if (HxChatKernel *kernel = d_func()->manager->kernel())
        kernel->uploadImages(imageList);
}
