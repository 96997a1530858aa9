/*
 * Sends chat text to the student board and adds arriving messages to its discussion list. A sent
 * text goes through the manager to the message object; an arriving one goes from onMessage()
 * through the listener to handleMessage(), where the same manager parses it and the receiver
 * appends it. Images take a separate way, straight to the kernel.
 */
#include "hxstudentmessageinterface.h"

#include "hxboardreceiver.h"
#include "hxchatkernel.h"
#include "hxchatlistener.h"
#include "hxdiscusslistviewhandler.h"
#include "hxsendboardmessage.h"
#include "hxsendmessagemanager.h"

#include <QJsonObject>

class HxStudentMessageInterfacePrivate
{
public:
    explicit HxStudentMessageInterfacePrivate(HxStudentMessageInterface *q)
        : message(new HxSendStudentMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("chat/student_message_create")},
                   &HxStudentMessageInterface::handleMessage)
    {
    }
    // Runs before the public object's QObject part deletes its children, so the manager goes while
    // the message is still there.
    ~HxStudentMessageInterfacePrivate() { delete manager; }

    HxSendStudentMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
    HxBoardReceiver receiver;
};

HxStudentMessageInterface::HxStudentMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxStudentMessageInterfacePrivate(this))
{
}

HxStudentMessageInterface::~HxStudentMessageInterface() = default;

QStringList HxStudentMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxStudentMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxStudentMessageInterface::handleMessage(HxChatKernel *kernel, const QString &path,
                                              const QJsonObject &data)
{
    Q_D(HxStudentMessageInterface);
    const QVariantMap map = d->manager->receive(path, data);
    // A complete row has 7 keys: isSpecialMessage, messageBody, messageID, time, userID, userName
    // and userType. Without content, for example, only 5 are left and the message is dropped.
    if (map.size() != 7)
        return;
    // The full time is taken from the raw data, because the map holds only the time of day.
    const QString time = data.value(QLatin1String("time")).toString();
    d->receiver.append(kernel->studentDiscussListViewHandler(), true, time, map);
}

void HxStudentMessageInterface::slotSendMessage(const QString &message)
{
    Q_D(HxStudentMessageInterface);
    d->manager->setMessageBody(message);
    d->manager->send();
}

void HxStudentMessageInterface::slotUploadMessage(const QStringList &imageList)
{
    // Without a kernel the images are not uploaded and nothing is reported.
    if (HxChatKernel *kernel = d_func()->manager->kernel())
        kernel->uploadImages(imageList);
}
