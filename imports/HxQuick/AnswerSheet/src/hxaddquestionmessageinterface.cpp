/*
 * Announces the ID of a new question; a message whose "topic" is no object or lacks "topic_id" is
 * dropped without a signal.
 */
#include "hxaddquestionmessageinterface.h"

HxAddQuestionMessageInterface::HxAddQuestionMessageInterface(QObject *parent)
    : HxClassroomListener(QStringLiteral("live/topic_add"), parent)
{
}

void HxAddQuestionMessageInterface::handleMessage(const QJsonObject &data)
{
    const QJsonValue topic = data.value(QLatin1String("topic"));
    if (!topic.isObject() || !topic.toObject().contains(QLatin1String("topic_id")))
        return;
    Q_EMIT addQuestionSuccessed(topic.toObject().value(QLatin1String("topic_id")).toInt());
}
