#include "hxspeakintervalmessageinterface.h"

#include "hxchatkernel.h"
#include "hxmqttservice.h"
#include "hxquestionanswerlistviewhandler.h"
#include "hxsendmessagemanager.h"
#include "hxsendmoderationmessages.h"
#include "hxstudentlistviewhandler.h"

class HxSpeakIntervalMessageInterfacePrivate
{
public:
    explicit HxSpeakIntervalMessageInterfacePrivate(HxSpeakIntervalMessageInterface *q)
        : message(new HxSendSpeakIntervalMessage(q))
        , manager(new HxSendMessageManager(message))
    {
    }
    ~HxSpeakIntervalMessageInterfacePrivate() { delete manager; }

    HxSendSpeakIntervalMessage *message;
    HxSendMessageManager *manager;
};

HxSpeakIntervalMessageInterface::HxSpeakIntervalMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxSpeakIntervalMessageInterfacePrivate(this))
{
    HxMqttService::instance()->attach(this);
}

HxSpeakIntervalMessageInterface::~HxSpeakIntervalMessageInterface() = default;

QStringList HxSpeakIntervalMessageInterface::paths() const
{
    return {QStringLiteral("chat/speak_interval_update")};
}

void HxSpeakIntervalMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_D(HxSpeakIntervalMessageInterface);
    HxChatKernel *kernel = d->manager->kernel();
    if (!kernel)
        return;
    const QVariantMap map = d->manager->receive(path, data);
    Q_EMIT signalMessageReceived(map);
}

void HxSpeakIntervalMessageInterface::slotSendMessage(const QVariantMap &message)
{
    Q_D(HxSpeakIntervalMessageInterface);
    d->manager->setSpeakInterval(message.value(QStringLiteral("speakInterval")).toInt());
    d->manager->send();
}
