#include "hxstudentmessageinterface.h"

#include "hxboardreceiver.h"
#include "hxchatkernel.h"
#include "hxdiscusslistviewhandler.h"
#include "hxmqttservice.h"
#include "hxsendboardmessage.h"
#include "hxsendmessagemanager.h"

#include <QJsonObject>

class HxStudentMessageInterfacePrivate
{
public:
    explicit HxStudentMessageInterfacePrivate(HxStudentMessageInterface *q)
        : message(new HxSendStudentMessage(q))
        , manager(new HxSendMessageManager(message))
    {
    }
    ~HxStudentMessageInterfacePrivate() { delete manager; }

    HxSendStudentMessage *message;
    HxSendMessageManager *manager;
    HxBoardReceiver receiver;
};

HxStudentMessageInterface::HxStudentMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxStudentMessageInterfacePrivate(this))
{
    HxMqttService::instance()->attach(this);
}

HxStudentMessageInterface::~HxStudentMessageInterface() = default;

QStringList HxStudentMessageInterface::paths() const
{
    return {QStringLiteral("chat/student_message_create")};
}

void HxStudentMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_D(HxStudentMessageInterface);
    HxChatKernel *kernel = d->manager->kernel();
    if (!kernel)
        return;
    const QVariantMap map = d->manager->receive(path, data);
    if (map.size() != 7)
        return;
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
    if (HxChatKernel *kernel = d_func()->manager->kernel())
        kernel->uploadImages(imageList);
}
