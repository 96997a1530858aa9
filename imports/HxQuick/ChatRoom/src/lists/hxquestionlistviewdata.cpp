/*
 * Stores one question's fields and a list model of its answers. The setters just store and signal,
 * apart from setMessageBody, which also starts a picture loader that can rewrite parts of the body
 * and signal again. Answers arrive as maps, are turned into items by build and go to the end or
 * the top of the answer model. Adding answers leaves isAnswered alone, so whoever adds them has to
 * set it.
 */
#include "hxquestionlistviewdata.h"

#include "hxchatpictureloader.h"

#include "hxanswerlistviewdata.h"
#include "hxlistmodel.h"

class HxQuestionListViewDataPrivate
{
public:
    // The loader for the current body; null until the first setMessageBody.
    HxChatPictureLoader *pictures = nullptr;
    QString userName;
    QString userID;
    qlonglong messageID = 0;
    QString time;
    int isAnswered = 0;
    QString messageBody;
    bool cancelButtonVisible = false;
    bool toolBarVisible = false;
    bool answerViewVisible = false;
    bool inputTextEditVisible = false;
    qlonglong delegateItemHeight = 0;
    HxListModel<HxAnswerListViewData> *answers = nullptr;
    HxAnswerListViewData *build(QObject *parent, const QVariantMap &map) const;
};

HxQuestionListViewData::HxQuestionListViewData(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxQuestionListViewDataPrivate)
{
    // Created once and never replaced, which the CONSTANT property answerDatas relies on.
    d_ptr->answers = new HxListModel<HxAnswerListViewData>(this);
}

HxQuestionListViewData::~HxQuestionListViewData() = default;

QString HxQuestionListViewData::userName() const
{
    return d_func()->userName;
}

void HxQuestionListViewData::setUserName(const QString &value)
{
    d_func()->userName = value;
    Q_EMIT userNameChanged();
}

QString HxQuestionListViewData::userID() const
{
    return d_func()->userID;
}

void HxQuestionListViewData::setUserID(const QString &value)
{
    d_func()->userID = value;
    Q_EMIT userIDChanged();
}

qlonglong HxQuestionListViewData::messageID() const
{
    return d_func()->messageID;
}

// The handler compares this id afresh on each lookup and keeps no index, so a changed id counts
// from the next search on.
void HxQuestionListViewData::setMessageID(qlonglong value)
{
    d_func()->messageID = value;
    Q_EMIT messageIDChanged();
}

QString HxQuestionListViewData::time() const
{
    return d_func()->time;
}

void HxQuestionListViewData::setTime(const QString &value)
{
    d_func()->time = value;
    Q_EMIT timeChanged();
}

int HxQuestionListViewData::isAnswered() const
{
    return d_func()->isAnswered;
}

void HxQuestionListViewData::setIsAnswered(int value)
{
    d_func()->isAnswered = value;
    Q_EMIT isAnsweredChanged();
}

QString HxQuestionListViewData::messageBody() const
{
    return d_func()->messageBody;
}

// Can signal more than once: first with the text as given, then after each replacement the loader
// reports. The user id must be in place by now, since a later setUserID does not reach this
// loader.
void HxQuestionListViewData::setMessageBody(const QString &value)
{
    Q_D(HxQuestionListViewData);
    d->messageBody = value;
    Q_EMIT messageBodyChanged();
    // A new body starts its pictures afresh; the old loader's downloads and
    // pauses end with it.
    delete d->pictures;
    d->pictures = new HxChatPictureLoader(this, HxChatPictureLoader::Framed,
                                          [this](const QString &from, const QString &to) {
                                              Q_D(HxQuestionListViewData);
                                              // Replaces every occurrence in the stored body: with
                                              // "p" turned into "q", "p and p" becomes "q and q"
                                              // under a single signal.
                                              d->messageBody.replace(from, to);
                                              Q_EMIT messageBodyChanged();
                                          });
    // Passes the body as it came in, not the stored copy that the callback rewrites.
    d->pictures->resolve(value, d->userID);
}

int HxQuestionListViewData::cancelButtonVisible() const
{
    return d_func()->cancelButtonVisible ? 1 : 0;
}

// Writing 5 through the int property converts to true here, and the getter then gives 1.
void HxQuestionListViewData::setCancelButtonVisible(bool value)
{
    d_func()->cancelButtonVisible = value;
    Q_EMIT cancelButtonVisibleChanged();
}

int HxQuestionListViewData::toolBarVisible() const
{
    return d_func()->toolBarVisible ? 1 : 0;
}

void HxQuestionListViewData::setToolBarVisible(bool value)
{
    d_func()->toolBarVisible = value;
    Q_EMIT toolBarVisibleChanged();
}

int HxQuestionListViewData::answerViewVisible() const
{
    return d_func()->answerViewVisible ? 1 : 0;
}

void HxQuestionListViewData::setAnswerViewVisible(bool value)
{
    d_func()->answerViewVisible = value;
    Q_EMIT answerViewVisibleChanged();
}

int HxQuestionListViewData::inputTextEditVisible() const
{
    return d_func()->inputTextEditVisible ? 1 : 0;
}

void HxQuestionListViewData::setInputTextEditVisible(bool value)
{
    d_func()->inputTextEditVisible = value;
    Q_EMIT inputTextEditVisibleChanged();
}

qlonglong HxQuestionListViewData::delegateItemHeight() const
{
    return d_func()->delegateItemHeight;
}

void HxQuestionListViewData::setDelegateItemHeight(qlonglong value)
{
    d_func()->delegateItemHeight = value;
    Q_EMIT delegateItemHeightChanged();
}

// Missing keys become empty strings or 0. destMessageID is stored as given and not checked against
// the question's own id, so an answer added by row can carry a different one.
HxAnswerListViewData *HxQuestionListViewDataPrivate::build(QObject *parent, const QVariantMap &map) const
{
    auto *answer = new HxAnswerListViewData(parent);
    answer->setUserName(map.value(QStringLiteral("userName")).toString());
    answer->setUserID(map.value(QStringLiteral("userID")).toString());
    answer->setMessageID(map.value(QStringLiteral("messageID")).toLongLong());
    answer->setDestMessageID(map.value(QStringLiteral("destMessageID")).toLongLong());
    answer->setTime(map.value(QStringLiteral("time")).toString());
    answer->setIsPrivateAnswered(map.value(QStringLiteral("isPrivateAnswered")).toInt());
    answer->setMessageBody(map.value(QStringLiteral("messageBody")).toString());
    return answer;
}

QAbstractListModel *HxQuestionListViewData::answerDatas() const
{
    return d_func()->answers;
}

// The items are built first so that the model gets them in one append, in the order of the list.
void HxQuestionListViewData::appendAnswers(const QVariantList &answers)
{
    Q_D(HxQuestionListViewData);
    QList<HxAnswerListViewData *> items;
    for (const QVariant &answer : answers)
        items << d->build(this, answer.toMap());
    d->answers->append(items);
}

void HxQuestionListViewData::appendAnswer(const QVariantMap &answer)
{
    Q_D(HxQuestionListViewData);
    d->answers->append(d->build(this, answer));
}

// Inserting A and then B at row 0 gives B, A, where appendAnswer would give A, B.
void HxQuestionListViewData::insertAnswer(const QVariantMap &answer)
{
    Q_D(HxQuestionListViewData);
    d->answers->insert(0, d->build(this, answer));
}

// isAnswered keeps its value, so a question can read as answered while answerCount is 0.
void HxQuestionListViewData::clearAnswers()
{
    d_func()->answers->clear();
}

int HxQuestionListViewData::answerCount() const
{
    return d_func()->answers->size();
}
