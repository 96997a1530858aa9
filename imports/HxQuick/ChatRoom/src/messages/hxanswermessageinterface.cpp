/*
 * Sends a teacher's answers and takes in the broadcast ones. A broadcast passes from onMessage
 * through the listener to handleMessage, where the manager turns it into a map. Its pictures go to
 * the kernel and the answer to its question; the question's first answer also takes it out of the
 * unanswered list. For sending, the manager's fields are filled from the given map and send is
 * called last.
 */
#include "hxanswermessageinterface.h"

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

class HxAnswerMessageInterfacePrivate
{
public:
    explicit HxAnswerMessageInterfacePrivate(HxAnswerMessageInterface *q)
        : message(new HxSendAnswerMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("chat/answer_create")}, &HxAnswerMessageInterface::handleMessage)
    {
    }
    ~HxAnswerMessageInterfacePrivate() { delete manager; }

    // Declared before manager, whose initialiser uses it; members are built in the order of
    // declaration.
    HxSendAnswerMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
};

HxAnswerMessageInterface::HxAnswerMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxAnswerMessageInterfacePrivate(this))
{
}

HxAnswerMessageInterface::~HxAnswerMessageInterface() = default;

QStringList HxAnswerMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxAnswerMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxAnswerMessageInterface::handleMessage(HxChatKernel *kernel, const QString &path,
                                             const QJsonObject &data)
{
    Q_D(HxAnswerMessageInterface);
    const QVariantMap map = d->manager->receive(path, data);
    const qint64 id = map.value(QStringLiteral("messageID")).toLongLong();
    // The same answer delivered again in a row is shown once.
    if (id == lastAnswerID())
        return;
    setLastAnswerID(id);
    // Only a map of exactly seven entries goes on, so a field added to what receive returns needs
    // this number changed too. The id is already remembered by now, so a dropped answer also
    // counts as the last one.
    if (map.size() != 7)
        return;
    // The picture viewer of the question board browses the answers' pictures.
    kernel->addQuestionAnswerImage(
        HxMessageContent::fromJson(data.value(QLatin1String("content")).toArray(), HxMessageContent::Student)
            .pictures);
    HxQuestionAnswerListViewHandler *all = kernel->allQuestionListViewHandler();
    const qlonglong question = map.value(QStringLiteral("destMessageID")).toLongLong();
    all->slotAppendAnswerData(map);
    // Counted after the append, so 1 means this is the question's first answer. A second one gives
    // 2 and must stop here, or the unanswered count would fall twice for one question.
    if (all->slotGetAnswerCount(question) != 1)
        return;
    HxQuestionAnswerListViewHandler *open = kernel->noAnswerQuestionListViewHandler();
    open->slotRemoveQuestionData(question);
    open->setNoAnswerQuestionCount(open->noAnswerQuestionCount() - 1);
}

void HxAnswerMessageInterface::slotSendMessage(const QVariantMap &message)
{
    Q_D(HxAnswerMessageInterface);
    // All five fields are set at each call, so nothing of the answer sent before remains; a
    // missing key reads as an empty string or 0.
    d->manager->setDestUserName(message.value(QStringLiteral("destUserName")).toString());
    d->manager->setDestUserID(message.value(QStringLiteral("destUserID")).toString());
    d->manager->setDestMessageID(message.value(QStringLiteral("destMessageID")).toLongLong());
    d->manager->setIsPrivateAnswered(message.value(QStringLiteral("isPrivateAnswered")).toInt());
    d->manager->setMessageBody(message.value(QStringLiteral("messageBody")).toString());
    d->manager->send();
}

void HxAnswerMessageInterface::slotUploadMessage(const QStringList &imageList)
{
    if (HxChatKernel *kernel = d_func()->manager->kernel())
        kernel->uploadImages(imageList);
}
