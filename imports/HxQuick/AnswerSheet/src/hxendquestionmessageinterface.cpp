/*
 * Signals the end of a question when "is_end" reads as a non-zero integer; an absent key, 0 or a
 * string is ignored.
 */
#include "hxendquestionmessageinterface.h"

HxEndQuestionMessageInterface::HxEndQuestionMessageInterface(QObject *parent)
    : HxClassroomListener(QStringLiteral("live/topic_end"), parent)
{
}

void HxEndQuestionMessageInterface::handleMessage(const QJsonObject &data)
{
    if (!data.contains(QLatin1String("is_end")) || data.value(QLatin1String("is_end")).toInt() == 0)
        return;
    Q_EMIT endQuestionSuccessed();
}
