/*
 * Switches the permission to ask questions and keeps the question list's flag in step with the
 * room. slotSendMessage reads the present flag from the list of all questions and sends its
 * opposite. The flag itself is set in handleMessage, when the broadcast on chat/ban_quize_update
 * comes back through the listener.
 */
#include "hxbanquestionmessageinterface.h"

#include "hxchatkernel.h"
#include "hxchatlistener.h"
#include "hxquestionanswerlistviewhandler.h"
#include "hxsendmessagemanager.h"
#include "hxsendmoderationmessages.h"
#include "hxstudentlistviewhandler.h"

class HxBanQuestionMessageInterfacePrivate
{
public:
    explicit HxBanQuestionMessageInterfacePrivate(HxBanQuestionMessageInterface *q)
        : message(new HxSendBanQuestionMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("chat/ban_quize_update")},
                   &HxBanQuestionMessageInterface::handleMessage)
    {
    }
    ~HxBanQuestionMessageInterfacePrivate() { delete manager; }

    // Must come before manager in this list, as the manager is built from it.
    HxSendBanQuestionMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
};

HxBanQuestionMessageInterface::HxBanQuestionMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxBanQuestionMessageInterfacePrivate(this))
{
}

HxBanQuestionMessageInterface::~HxBanQuestionMessageInterface() = default;

QStringList HxBanQuestionMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxBanQuestionMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxBanQuestionMessageInterface::handleMessage(HxChatKernel *kernel, const QString &path,
                                                  const QJsonObject &data)
{
    Q_D(HxBanQuestionMessageInterface);
    const QVariantMap map = d->manager->receive(path, data);
    // A map without the key reads as 0 and clears the flag.
    kernel->allQuestionListViewHandler()->setIsBanQuestion(
        map.value(QStringLiteral("isBanQuestion")).toInt());
}

void HxBanQuestionMessageInterface::slotSendMessage()
{
    Q_D(HxBanQuestionMessageInterface);
    HxChatKernel *kernel = HxChatKernel::instance();
    const int current = kernel ? kernel->allQuestionListViewHandler()->isBanQuestion() : 0;
    // A present flag of 0 sends 1, and any other value sends 0. The flag changes only with the
    // broadcast, so two calls before it arrives send the same value. Without a kernel the flag
    // counts as 0.
    d->manager->setIsAsk(current == 0 ? 1 : 0);
    d->manager->send();
}
