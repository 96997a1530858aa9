/*
 * Attaches itself to the shared MQTT service on construction and names one path,
 * chat/answer_create; a delivered message is ignored.
 */
#include "hxanswermessageinterface.h"

#include "hxmqttservice.h"

HxAnswerMessageInterface::HxAnswerMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxAnswerMessageInterface::paths() const
{
    return {QStringLiteral("chat/answer_create")};
}

void HxAnswerMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
