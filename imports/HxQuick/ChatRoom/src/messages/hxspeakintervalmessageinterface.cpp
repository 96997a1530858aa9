/*
 * Sends a new speaking interval and reports the ones that are broadcast. slotSendMessage() takes
 * the number out of a map, sets it on the manager and sends. In the other direction onMessage()
 * leads through the listener to handleMessage(), which parses the data and emits the result as a
 * signal; no state is kept here.
 */
#include "hxspeakintervalmessageinterface.h"

#include "hxchatkernel.h"
#include "hxchatlistener.h"
#include "hxquestionanswerlistviewhandler.h"
#include "hxsendmessagemanager.h"
#include "hxsendmoderationmessages.h"
#include "hxstudentlistviewhandler.h"

class HxSpeakIntervalMessageInterfacePrivate
{
public:
    // d_ptr is not set until this constructor returns, so nothing may be handled through the
    // public object before then.
    explicit HxSpeakIntervalMessageInterfacePrivate(HxSpeakIntervalMessageInterface *q)
        : message(new HxSendSpeakIntervalMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("chat/speak_interval_update")},
                   &HxSpeakIntervalMessageInterface::handleMessage)
    {
    }
    ~HxSpeakIntervalMessageInterfacePrivate() { delete manager; }

    HxSendSpeakIntervalMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
};

HxSpeakIntervalMessageInterface::HxSpeakIntervalMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxSpeakIntervalMessageInterfacePrivate(this))
{
}

HxSpeakIntervalMessageInterface::~HxSpeakIntervalMessageInterface() = default;

QStringList HxSpeakIntervalMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxSpeakIntervalMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxSpeakIntervalMessageInterface::handleMessage(HxChatKernel *, const QString &path,
                                                    const QJsonObject &data)
{
    Q_D(HxSpeakIntervalMessageInterface);
    const QVariantMap map = d->manager->receive(path, data);
    // The kernel argument is unused: receivers of the signal get the parsed map and act on it
    // themselves.
    Q_EMIT signalMessageReceived(map);
}

void HxSpeakIntervalMessageInterface::slotSendMessage(const QVariantMap &message)
{
    Q_D(HxSpeakIntervalMessageInterface);
    // A map without "speakInterval", or with a value that is no number, sends 0.
    d->manager->setSpeakInterval(message.value(QStringLiteral("speakInterval")).toInt());
    d->manager->send();
}
