/*
 * Keeps the questions of a Q&A board as rows of a list model, each question holding a list of its
 * own answers. Question slots build an item from a map and append or insert it. Answer slots find
 * their question either by row number or by the answer's destMessageID, hand the data on to that
 * question and mark it answered. A row number is a position and not an identity, so it goes stale
 * once a question is inserted above it or an earlier one is removed.
 */
#include "hxquestionanswerlistviewhandler.h"

#include "hxlistmodel.h"
#include "hxquestionlistviewdata.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcQuestionList, "Hx.ChatRoom.QuestionList")

class HxQuestionAnswerListViewHandlerPrivate
{
public:
    // Keys missing from the map give an empty string or 0. The user id has to be set before the
    // body, since setMessageBody passes the id it finds at that moment to the picture loader.
    HxQuestionListViewData *build(QObject *parent, const QVariantMap &map) const
    {
        auto *item = new HxQuestionListViewData(parent);
        item->setUserName(map.value(QStringLiteral("userName")).toString());
        item->setUserID(map.value(QStringLiteral("userID")).toString());
        item->setMessageID(map.value(QStringLiteral("messageID")).toLongLong());
        item->setTime(map.value(QStringLiteral("time")).toString());
        item->setIsAnswered(map.value(QStringLiteral("isAnswered")).toInt());
        item->setMessageBody(map.value(QStringLiteral("messageBody")).toString());
        return item;
    }
    // The question at a row; rows outside the list are logged and name none.
    HxQuestionListViewData *at(int index) const
    {
        HxQuestionListViewData *question = model->at(index);
        if (!question)
            qCDebug(lcQuestionList) << "no question at row" << index;
        return question;
    }
    // Calls f for each question the answer is addressed to, and not at all if no question has the
    // id. A missing or non-numeric destMessageID reads as 0 and so matches questions whose own id
    // is 0.
    template<typename F> void forMatching(const QVariantMap &answer, F f) const
    {
        const qlonglong id = answer.value(QStringLiteral("destMessageID")).toLongLong();
        for (int row = 0; row < model->size(); ++row) {
            if (model->at(row)->messageID() == id)
                f(model->at(row));
        }
    }

    HxListModel<HxQuestionListViewData> *model = nullptr;
    int allQuestionCount = 0;
    int noAnswerQuestionCount = 0;
    int isBanQuestion = 0;
};

HxQuestionAnswerListViewHandler::HxQuestionAnswerListViewHandler(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxQuestionAnswerListViewHandlerPrivate)
{
    d_ptr->model = new HxListModel<HxQuestionListViewData>(this);
}

HxQuestionAnswerListViewHandler::~HxQuestionAnswerListViewHandler() = default;

QAbstractListModel *HxQuestionAnswerListViewHandler::questionDatas() const
{
    return d_func()->model;
}

int HxQuestionAnswerListViewHandler::allQuestionCount() const
{
    return d_func()->allQuestionCount;
}

// Notifies on every write, even when the value stays the same.
void HxQuestionAnswerListViewHandler::setAllQuestionCount(int value)
{
    d_func()->allQuestionCount = value;
    Q_EMIT allQuestionCountChanged();
}

int HxQuestionAnswerListViewHandler::noAnswerQuestionCount() const
{
    return d_func()->noAnswerQuestionCount;
}

void HxQuestionAnswerListViewHandler::setNoAnswerQuestionCount(int value)
{
    d_func()->noAnswerQuestionCount = value;
    Q_EMIT noAnswerQuestionCountChanged();
}

int HxQuestionAnswerListViewHandler::isBanQuestion() const
{
    return d_func()->isBanQuestion;
}

void HxQuestionAnswerListViewHandler::setIsBanQuestion(int value)
{
    d_func()->isBanQuestion = value;
    Q_EMIT isBanQuestionChanged();
}

// Each key is a row number as text and its value the answers for that row: key "2" with three maps
// adds three answers to the third question. Keys come in text order, "10" before "2", which does
// no harm because adding answers moves no question.
void HxQuestionAnswerListViewHandler::slotAddAnswerData(const QVariantMap &data)
{
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        bool ok = false;
        const int index = it.key().toInt(&ok);
        if (ok)
            slotAppendAnswerData(index, it.value().toList());
        else
            qCDebug(lcQuestionList) << "answers for no row:" << it.key();
    }
}

void HxQuestionAnswerListViewHandler::slotAppendAnswerData(int index, const QVariantList &data)
{
    if (HxQuestionListViewData *question = d_func()->at(index)) {
        question->appendAnswers(data);
        // Reached for an empty list too, so the question then counts as answered with nothing
        // added.
        question->setIsAnswered(1);
    }
}

// Builds all the items first and hands them to the model in one append. Unlike the single-map
// overload it does not emit signalDataAdded.
void HxQuestionAnswerListViewHandler::slotAppendQuestionData(const QVariantList &data)
{
    Q_D(HxQuestionAnswerListViewHandler);
    QList<HxQuestionListViewData *> items;
    for (const QVariant &element : data)
        items << d->build(this, element.toMap());
    d->model->append(items);
}

void HxQuestionAnswerListViewHandler::slotAppendQuestionData(const QVariantMap &data)
{
    Q_D(HxQuestionAnswerListViewHandler);
    d->model->append(d->build(this, data));
    Q_EMIT signalDataAdded();
}

// The new question takes row 0, so the questions already listed move down by one and row numbers a
// caller still holds are off by one.
void HxQuestionAnswerListViewHandler::slotInsertQuestionData(const QVariantMap &data)
{
    Q_D(HxQuestionAnswerListViewHandler);
    d->model->insert(0, d->build(this, data));
}

void HxQuestionAnswerListViewHandler::slotRemoveQuestionData(qlonglong destMessageID)
{
    Q_D(HxQuestionAnswerListViewHandler);
    // row advances only past a question that stays, because a removal moves the next one into the
    // same row. With ids 5, 7, 7, 9 and 7 to remove, row 1 is removed twice, 9 then stands at row
    // 1, and the loop ends at size 2.
    for (int row = 0; row < d->model->size();) {
        HxQuestionListViewData *question = d->model->at(row);
        if (question->messageID() != destMessageID) {
            ++row;
            continue;
        }
        // Done while the question is still in the model; the pointer is not used after remove.
        question->clearAnswers();
        d->model->remove(row);
    }
}

void HxQuestionAnswerListViewHandler::slotAppendAnswerData(int index, const QVariantMap &data)
{
    if (HxQuestionListViewData *question = d_func()->at(index)) {
        question->appendAnswer(data);
        question->setIsAnswered(1);
    }
}

void HxQuestionAnswerListViewHandler::slotInsertAnswerData(int index, const QVariantMap &data)
{
    if (HxQuestionListViewData *question = d_func()->at(index)) {
        question->insertAnswer(data);
        question->setIsAnswered(1);
    }
}

void HxQuestionAnswerListViewHandler::slotInsertAnswerData(const QVariantMap &data)
{
    // Capturing data by reference works because forMatching runs the lambda before it returns.
    d_func()->forMatching(data, [&data](HxQuestionListViewData *question) {
        question->insertAnswer(data);
        question->setIsAnswered(1);
    });
}

void HxQuestionAnswerListViewHandler::slotAppendAnswerData(const QVariantMap &data)
{
    d_func()->forMatching(data, [&data](HxQuestionListViewData *question) {
        question->appendAnswer(data);
        question->setIsAnswered(1);
    });
}

int HxQuestionAnswerListViewHandler::slotGetAnswerCount(qlonglong id)
{
    Q_D(HxQuestionAnswerListViewHandler);
    // Searches from the last row up, so of two questions with the same id the later row is
    // counted. The result -1 means no such question, 0 a question without answers.
    for (int row = d->model->size() - 1; row >= 0; --row) {
        if (d->model->at(row)->messageID() == id)
            return d->model->at(row)->answerCount();
    }
    return -1;
}

void HxQuestionAnswerListViewHandler::slotClear()
{
    Q_D(HxQuestionAnswerListViewHandler);
    for (int row = 0; row < d->model->size(); ++row)
        d->model->at(row)->clearAnswers();
    d->model->clear();
}
