/*
 * Turns each page of the question resource into rows for two lists, that of all questions and that
 * of the questions without an answer. The page walk calls takePage, which parses the records,
 * appends the question maps, puts the answers under the rows the questions were given and raises
 * both counts. A full load empties both lists and zeroes their counts before the walk starts again
 * at page 1. When the walk reaches its end, the handler of all questions emits signalDataAdded.
 */
#include "hxgetquestiondata.h"

#include "hxchatglobal.h"
#include "hxchatkernel.h"
#include "hxlistmodel.h"
#include "hxmessagecontent.h"
#include "hxpagewalk.h"
#include "hxquestionanswerlistviewhandler.h"
#include "hxquestionlistviewdata.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcQuestionLoader, "Hx.ChatRoom.QuestionLoader")

namespace {

// One parsed record: the question's own map and its answers, held apart because the answers are
// added only after the question has a row.
struct Question
{
    QVariantMap map;
    QVariantList answers;
};

// A missing key leaves no entry in the map, so a reader can tell it from a value that is there but
// empty.
void copyKey(const QJsonObject &from, const char *key, QVariantMap *to, const char *mapKey)
{
    if (from.contains(QLatin1String(key)))
        to->insert(QLatin1String(mapKey), from.value(QLatin1String(key)).toVariant());
}

QVariantMap answerRecord(const QJsonObject &record, const QVariant &questionUserID)
{
    QVariantMap map;
    if (record.contains(QLatin1String("teacher"))) {
        copyKey(record, "teacher", &map, "userName");
        map.insert(QStringLiteral("userID"), questionUserID);
        map.insert(QStringLiteral("messageID"), 0);
    }
    copyKey(record, "question_id", &map, "destMessageID");
    copyKey(record, "answer_created", &map, "time");
    copyKey(record, "private", &map, "isPrivateAnswered");
    // A record without an answer array is read as an empty array, so messageBody is set in either
    // case.
    map.insert(
        QStringLiteral("messageBody"),
        HxMessageContent::fromJson(record.value(QLatin1String("answer")).toArray(), HxMessageContent::Answer)
            .body);
    return map;
}

Question questionRecord(const QJsonObject &record)
{
    Question question;
    QVariantMap &map = question.map;
    if (record.contains(QLatin1String("questioner"))) {
        // A random id is made at each load, so it cannot match a member or a row of an earlier
        // load.
        map.insert(QStringLiteral("userID"), QUuid::createUuid().toString());
        copyKey(record, "questioner", &map, "userName");
    }
    copyKey(record, "id", &map, "messageID");
    copyKey(record, "question_time", &map, "time");
    const QJsonArray answers = record.value(QLatin1String("answer")).toArray();
    if (record.contains(QLatin1String("question"))) {
        // The number is taken while the record is parsed, so numbers follow the order of the
        // records, and a record without a question uses none up. With 7 from the counter and the
        // body "Why?" the row reads "7. Why?".
        map.insert(QStringLiteral("messageBody"),
                   QString::number(takeQuestionNumber()) + QStringLiteral(". ")
                       + HxMessageContent::fromJson(record.value(QLatin1String("question")).toArray(),
                                                    HxMessageContent::Question)
                             .body);
        // This is the same test on the array by which takePage fills the unanswered list, so flag
        // and list agree.
        map.insert(QStringLiteral("isAnswered"), answers.isEmpty() ? 0 : 1);
    }
    for (const QJsonValue &answer : answers) {
        if (answer.isObject())
            question.answers.append(answerRecord(answer.toObject(), map.value(QStringLiteral("userID"))));
    }
    return question;
}

} // namespace

class HxGetQuestionDataPrivate
{
public:
    explicit HxGetQuestionDataPrivate(HxGetQuestionData *q)
        : q_ptr(q)
        , walk(q, QStringLiteral("api/v1/questions"), QStringLiteral("httpGet api/v1/questions failed:"))
    {
        walk.setPageHandler([this](const QJsonObject &page) { takePage(page); });
        walk.setFinished([this] {
            // Reached only at the end of the walk; a failed page ends it without this signal.
            if (HxChatKernel *kernel = hxLoaderKernel(q_ptr))
                Q_EMIT kernel->allQuestionListViewHandler()->signalDataAdded();
        });
    }
    void takePage(const QJsonObject &page);
    static QVariantMap answersByRow(HxQuestionAnswerListViewHandler *all, int firstRow,
                                    const QList<Question> &questions);

    HxGetQuestionData *const q_ptr;
    HxPageWalk walk;
};

// Each question's answers under the row it was given in the list, checked
// by its id: live questions may come in between the pages, so the row
// cannot be worked out from the page number.
QVariantMap HxGetQuestionDataPrivate::answersByRow(HxQuestionAnswerListViewHandler *all, int firstRow,
                                                   const QList<Question> &questions)
{
    auto *rows = static_cast<HxListModel<HxQuestionListViewData> *>(all->questionDatas());
    QVariantMap answers;
    for (int i = 0; i < questions.size(); ++i) {
        if (questions.at(i).answers.isEmpty())
            continue;
        const HxQuestionListViewData *row = rows->at(firstRow + i);
        const qlonglong id = questions.at(i).map.value(QStringLiteral("messageID")).toLongLong();
        if (!row || row->messageID() != id) {
            qCDebug(lcQuestionLoader) << "answers of question" << id << "have no row";
            continue;
        }
        // With firstRow 40, the third question (i = 2) is looked up in row 42, and its answers go
        // under the key "42".
        answers.insert(QString::number(firstRow + i), questions.at(i).answers);
    }
    return answers;
}

void HxGetQuestionDataPrivate::takePage(const QJsonObject &page)
{
    HxChatKernel *kernel = hxLoaderKernel(q_ptr);
    if (!kernel)
        return;
    QList<Question> questions;
    QVariantList all;
    QVariantList unanswered;
    for (const QJsonValue &element : page.value(QLatin1String("data")).toArray()) {
        if (!element.isObject()) // anything else is no question
            continue;
        questions.append(questionRecord(element.toObject()));
        all.append(questions.last().map);
        if (element.toObject().value(QLatin1String("answer")).toArray().isEmpty())
            unanswered.append(questions.last().map);
    }
    HxQuestionAnswerListViewHandler *allList = kernel->allQuestionListViewHandler();
    HxQuestionAnswerListViewHandler *openList = kernel->noAnswerQuestionListViewHandler();
    // Must be read before the append: the count of the old rows is the index of the first new one.
    const int firstRow = allList->questionDatas()->rowCount();
    allList->slotAppendQuestionData(all);
    // Has to follow the append, since answersByRow reads the new rows back to compare their ids.
    allList->slotAddAnswerData(answersByRow(allList, firstRow, questions));
    openList->slotAppendQuestionData(unanswered);
    // Raised page by page, so the counts still cover the pages loaded when a later one fails.
    allList->setAllQuestionCount(allList->allQuestionCount() + all.size());
    openList->setNoAnswerQuestionCount(openList->noAnswerQuestionCount() + unanswered.size());
}

HxGetQuestionData::HxGetQuestionData(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxGetQuestionDataPrivate(this))
{
}

HxGetQuestionData::~HxGetQuestionData() = default;

void HxGetQuestionData::slotQueryPartQuestionData()
{
    // Goes on at the page the walk has reached and leaves the rows already listed in place.
    d_func()->walk.requestNext();
}

void HxGetQuestionData::slotGetQuestionData()
{
    if (HxChatKernel *kernel = hxLoaderKernel(this)) {
        // The counts go with the rows, or they would exceed them after a reload.
        HxQuestionAnswerListViewHandler *all = kernel->allQuestionListViewHandler();
        HxQuestionAnswerListViewHandler *open = kernel->noAnswerQuestionListViewHandler();
        all->slotClear();
        open->slotClear();
        all->setAllQuestionCount(0);
        open->setNoAnswerQuestionCount(0);
    }
    // Raises the walk's generation in the same call that emptied the lists, so a late page of the
    // older walk cannot fill them again.
    d_func()->walk.startFull();
}
