/*
 * Sends the hands-up switch to the server and reports its broadcast state to QML through
 * signalMessageReceived. The sending side has two entries: slotSendMessage() checks that the user
 * is the active pusher and then calls slotSendIsHandupMessage(), which sends without that check.
 * Incoming messages pass the listener first and are then converted by the same manager that sends.
 */
#include "hxhandsupmessageinterface.h"

#include "hxchatkernel.h"
#include "hxchatlistener.h"
#include "hxsendmessagemanager.h"
#include "hxsendstagemessages.h"

class HxHandsupMessageInterfacePrivate
{
public:
    explicit HxHandsupMessageInterfacePrivate(HxHandsupMessageInterface *q)
        : message(new HxSendHandsupMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("call/handsup")}, &HxHandsupMessageInterface::handleMessage)
    {
    }
    ~HxHandsupMessageInterfacePrivate() { delete manager; }

    HxSendHandsupMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
};

HxHandsupMessageInterface::HxHandsupMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxHandsupMessageInterfacePrivate(this))
{
}

HxHandsupMessageInterface::~HxHandsupMessageInterface() = default;

QStringList HxHandsupMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxHandsupMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

// The kernel parameter is unnamed because only this object's own signal is emitted; the signature
// still has to match the listener's handler type.
void HxHandsupMessageInterface::handleMessage(HxChatKernel *, const QString &path, const QJsonObject &data)
{
    Q_D(HxHandsupMessageInterface);
    Q_EMIT signalMessageReceived(d->manager->receive(path, data));
}

void HxHandsupMessageInterface::slotSendMessage(const QVariantMap &message)
{
    HxChatKernel *kernel = HxChatKernel::instance();
    // The null test comes first so that the ID comparison never dereferences a missing kernel.
    // With no kernel the call ends without a tip, since the tip is itself a kernel signal.
    if (!kernel || kernel->activePusher() != kernel->userID()) {
        // Only the teacher who is pushing decides; the host program says so.
        if (kernel)
            Q_EMIT kernel->handsupTip();
        return;
    }
    slotSendIsHandupMessage(message);
}

void HxHandsupMessageInterface::slotSendIsHandupMessage(const QVariantMap &message)
{
    Q_D(HxHandsupMessageInterface);
    // The switch travels as an integer: true becomes 1, false becomes 0, and a missing key also
    // gives 0.
    d->manager->setIsHandsup(message.value(QStringLiteral("isHandsup")).toInt());
    d->manager->send();
}
