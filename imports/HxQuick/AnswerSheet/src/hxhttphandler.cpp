/*
 * Posts new questions and their end to the classroom API and asks for the question that is open.
 * The properties, kept in the private object, describe the next question and are read when
 * addQuestion() calls questionBody(), so they must be set before it. getQuestion() sends the
 * request made by questionRequest(), while handleQuestionReply() runs the same request on a reply
 * passed in, so both read it alike. Each request gets a callback that emits failed().
 */
#include "hxhttphandler.h"

#include <hxclassroomrequest.h>

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

class HxHttpHandlerPrivate
{
public:
    explicit HxHttpHandlerPrivate(HxHttpHandler *q)
        : q_ptr(q)
    {
    }

    void post(const QString &path, const QJsonObject &body);
    HxClassroomRequest questionRequest();
    void emitFailed() { Q_EMIT q_ptr->failed(); }

    HxHttpHandler *const q_ptr;
    int questionType = 1;
    QStringList optionList;
    int optionCount = 0;
    int limitMinute = 0;
    int limitSecond = 0;
    bool isLimited = false;
    bool rightAnswer = false;
};

void HxHttpHandlerPrivate::post(const QString &path, const QJsonObject &body)
{
    qDebug().noquote() << QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Only failure has a callback. That a question was created or ended is learnt from the
    // "live/topic_add" and "live/topic_end" messages.
    HxClassroomRequest::post(path, body).send(q_ptr, [this] { emitFailed(); });
}

HxHttpHandler::HxHttpHandler(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxHttpHandlerPrivate(this))
{
}

HxHttpHandler::~HxHttpHandler() = default;

// The getter's name must also be the name of the field in the private class, since both functions
// reach it as d->getter. The option list is written out by hand because its setter takes a const
// reference.
#define HX_PROPERTY(Type, getter, Setter, signal)                                                            \
    Type HxHttpHandler::getter() const                                                                       \
    {                                                                                                        \
        return d_func()->getter;                                                                             \
    }                                                                                                        \
    void HxHttpHandler::Setter(Type value)                                                                   \
    {                                                                                                        \
        Q_D(HxHttpHandler);                                                                                  \
        if (d->getter == value)                                                                              \
            return;                                                                                          \
        d->getter = value;                                                                                   \
        Q_EMIT signal();                                                                                     \
    }

HX_PROPERTY(int, questionType, setQuestionType, questionTypeChanged)
HX_PROPERTY(int, optionCount, setOptionCount, optionCountChanged)
HX_PROPERTY(int, limitMinute, setLimitMinute, limitMinuteChanged)
HX_PROPERTY(int, limitSecond, setLimitSecond, limitSecondChanged)
HX_PROPERTY(bool, isLimited, setIsLimited, isLimitedChanged)
HX_PROPERTY(bool, rightAnswer, setRightAnswer, rightAnswerChanged)

QStringList HxHttpHandler::optionList() const
{
    return d_func()->optionList;
}

void HxHttpHandler::setOptionList(const QStringList &list)
{
    Q_D(HxHttpHandler);
    if (d->optionList == list)
        return;
    d->optionList = list;
    Q_EMIT optionListChanged();
}

// Derives the question type from the options on each call, replacing whatever setQuestionType()
// stored.
QJsonObject HxHttpHandler::questionBody()
{
    Q_D(HxHttpHandler);
    QJsonArray answers;
    QJsonArray rightKeys;
    // No options means a yes/no question. The answers and the right key go through the same tr()
    // texts, so they match each other in whatever language is installed.
    if (d->optionCount == 0) {
        d->questionType = 3;
        answers = {tr("yes"), tr("no")};
        rightKeys = {d->rightAnswer ? tr("yes") : tr("no")};
    } else if (d->optionCount < 0) {
        // A negative count sends type 1 with both lists empty.
        d->questionType = 1;
    } else {
        if (d->optionList.size() < d->optionCount)
            qDebug() << "addQuestion: optionList holds" << d->optionList.size() << "of" << d->optionCount
                     << "options; the others count as wrong";
        // With optionCount 4 and optionList ["A", "0", "C"], the answers are A to D and the right
        // keys A and C. The missing fourth entry reads as "0", which marks a wrong option. The
        // letters come from the position, 65 being "A".
        for (int i = 0; i < d->optionCount; ++i) {
            answers.append(QString(QChar(65 + i)));
            const QString option = d->optionList.value(i, QStringLiteral("0"));
            if (option != QLatin1String("0"))
                rightKeys.append(option);
        }
        // Two or more right keys give type 2; one or none gives type 1.
        d->questionType = rightKeys.size() >= 2 ? 2 : 1;
    }
    // The time limit is sent even when "limited" is 0.
    return QJsonObject {{"type", d->questionType},   {"limit_i", d->limitMinute},
                        {"limit_s", d->limitSecond}, {"answer_list", answers},
                        {"right_key", rightKeys},    {"limited", d->isLimited ? 1 : 0}};
}

void HxHttpHandler::addQuestion()
{
    Q_D(HxHttpHandler);
    d->post(QStringLiteral("api/v1/topic_add"), questionBody());
}

void HxHttpHandler::endQuestion(int questionID, int endType)
{
    Q_D(HxHttpHandler);
    d->post(QStringLiteral("api/v1/topic_end"), QJsonObject {{"topic_id", questionID}, {"is_end", endType}});
}

// A missing or non-object "topic" reads as no open question (isEnd 1).
HxClassroomRequest HxHttpHandlerPrivate::questionRequest()
{
    // Copied into the lambda by value, because the request is returned and its callback runs after
    // this function has ended.
    HxHttpHandler *q = q_ptr;
    return HxClassroomRequest::get(QStringLiteral("api/v1/topic"))
        .withoutStatusInLog()
        .expect(HxClassroomRequest::Expect::Object, [q](const QJsonValue &data) {
            // {"topic_id": 7, "is_end": 0} under "topic" emits (7, 0), and a null "topic" emits
            // (0, 1). A topic object without "is_end" reads as 0, the same as a question still
            // open.
            int questionID = 0;
            int isEnd = 1;
            const QJsonValue topic = data.toObject().value(QLatin1String("topic"));
            if (topic.isObject()) {
                const QJsonObject object = topic.toObject();
                questionID = object.value(QLatin1String("topic_id")).toInt();
                isEnd = object.value(QLatin1String("is_end")).toInt();
            }
            Q_EMIT q->getQuestionSuccessed(questionID, isEnd);
        });
}

void HxHttpHandler::getQuestion()
{
    Q_D(HxHttpHandler);
    d->questionRequest().send(this, [d] { d->emitFailed(); });
}

// Sends nothing: it takes a status and JSON the caller already has, which lets the reply handling
// run without a server.
void HxHttpHandler::handleQuestionReply(int statusCode, const QJsonValue &data)
{
    Q_D(HxHttpHandler);
    d->questionRequest().handle(statusCode, data, [d] { d->emitFailed(); });
}
