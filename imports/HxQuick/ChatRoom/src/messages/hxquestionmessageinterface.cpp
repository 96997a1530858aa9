/*
 * Sends a question and files the questions that arrive. slotSendMessage() puts the text on the
 * manager and sends it, without adding a row. Rows come from the listener side: onMessage() leads
 * to handleMessage(), which parses the data through the same manager and updates the list of all
 * questions and the list of unanswered ones together.
 */
#include "hxquestionmessageinterface.h"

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

class HxQuestionMessageInterfacePrivate
{
public:
    explicit HxQuestionMessageInterfacePrivate(HxQuestionMessageInterface *q)
        : message(new HxSendQuestionMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q, {QStringLiteral("chat/question_create")}, &HxQuestionMessageInterface::handleMessage)
    {
    }
    // Only the manager is deleted by hand; the message was created with the public object as its
    // argument.
    ~HxQuestionMessageInterfacePrivate() { delete manager; }

    HxSendQuestionMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
};

HxQuestionMessageInterface::HxQuestionMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxQuestionMessageInterfacePrivate(this))
{
}

HxQuestionMessageInterface::~HxQuestionMessageInterface() = default;

QStringList HxQuestionMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

void HxQuestionMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxQuestionMessageInterface::handleMessage(HxChatKernel *kernel, const QString &path,
                                               const QJsonObject &data)
{
    Q_D(HxQuestionMessageInterface);
    const QVariantMap map = d->manager->receive(path, data);
    HxQuestionAnswerListViewHandler *all = kernel->allQuestionListViewHandler();
    HxQuestionAnswerListViewHandler *open = kernel->noAnswerQuestionListViewHandler();
    // Both lists take the same map, so a new question starts out among the unanswered ones too.
    all->slotAppendQuestionData(map);
    open->slotAppendQuestionData(map);
    // Each count is kept on its own list handler and is raised by one: with 4 questions, 2 of them
    // open, a new one gives 5 and 3.
    all->setAllQuestionCount(all->allQuestionCount() + 1);
    open->setNoAnswerQuestionCount(open->noAnswerQuestionCount() + 1);
}

void HxQuestionMessageInterface::slotSendMessage(const QString &message)
{
    Q_D(HxQuestionMessageInterface);
    // The body is handed over through the manager, as send() takes no arguments, so it must be set
    // first.
    d->manager->setMessageBody(message);
    d->manager->send();
}
