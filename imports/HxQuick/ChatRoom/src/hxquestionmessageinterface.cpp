/*
 * Ties one handler object to the path chat/question_create: construction attaches it to the shared
 * MQTT service, and onMessage discards both arguments.
 */
#include "hxquestionmessageinterface.h"

#include "hxmqttservice.h"

HxQuestionMessageInterface::HxQuestionMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxQuestionMessageInterface::paths() const
{
    return {QStringLiteral("chat/question_create")};
}

void HxQuestionMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
