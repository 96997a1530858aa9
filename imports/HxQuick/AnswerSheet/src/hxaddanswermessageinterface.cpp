/*
 * Turns each answer message into counts per option and an entry of the answer list.
 * handleMessage() filters, lets countAnswer() update the tally, then copies the totals to the
 * current kernel and appends the entry.
 */
#include "hxaddanswermessageinterface.h"

#include "hxanswerdatahandler.h"
#include "hxanswerkernel.h"

#include <QJsonArray>

HxAddAnswerMessageInterface::HxAddAnswerMessageInterface(QObject *parent)
    : HxClassroomListener(QStringLiteral("live/answer_add"), parent)
{
}

// Changes only the filter: the counts and the stopped state stay as they are.
void HxAddAnswerMessageInterface::setQuestionID(int questionID)
{
    if (m_questionID == questionID)
        return;
    m_questionID = questionID;
    Q_EMIT questionIDChanged();
}

void HxAddAnswerMessageInterface::stopAdd()
{
    m_stopped = true;
}

bool HxAddAnswerMessageInterface::belongsToOtherQuestion(const QJsonObject &data) const
{
    // Going through QVariant lets an ID sent as the string "12" compare as 12, where
    // QJsonValue::toInt() would give 0.
    return m_questionID != 0 && data.contains(QLatin1String("topic_id"))
        && data.value(QLatin1String("topic_id")).toVariant().toInt() != m_questionID;
}

// Adds one to each chosen option and, for several, to their joined text;
// returns the joined text.
QString HxAddAnswerMessageInterface::countAnswer(const QJsonValue &answer)
{
    QStringList texts;
    const QJsonArray options = answer.toArray();
    for (const QJsonValue &option : options) {
        const QString text = option.toString();
        m_statistics[text] = m_statistics.value(text).toInt() + 1;
        texts << text;
    }
    const QString joined = texts.join(QString());
    // ["A", "B"] adds one to "A", "B" and "AB". For a single option the joined text is the option
    // itself, which would be counted twice.
    if (texts.size() > 1)
        m_statistics[joined] = m_statistics.value(joined).toInt() + 1;
    return joined;
}

void HxAddAnswerMessageInterface::handleMessage(const QJsonObject &data)
{
    if (m_stopped || belongsToOtherQuestion(data))
        return;
    static const QList<QPair<QLatin1String, QString>> keys = {
        {QLatin1String("topic_id"), QStringLiteral("questionID")},
        {QLatin1String("uuid"), QStringLiteral("userID")},
        {QLatin1String("nickname"), QStringLiteral("userName")},
        {QLatin1String("use_time"), QStringLiteral("useTime")},
    };
    QVariantMap item;
    for (const auto &key : keys) {
        if (data.contains(key.first))
            item.insert(key.second, data.value(key.first).toVariant());
    }
    if (data.contains(QLatin1String("answer")))
        item.insert(QStringLiteral("answer"), countAnswer(data.value(QLatin1String("answer"))));
    ++m_answerCount;

    // Without a kernel the answer is still counted here, so the next one passes on full totals,
    // but its list entry is dropped.
    HxAnswerKernel *kernel = HxAnswerKernel::current();
    if (!kernel)
        return;
    kernel->setAnsweredCount(m_answerCount);
    kernel->setStatistics(m_statistics);
    kernel->answerDataHandler()->append(item);
}
