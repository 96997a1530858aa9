/*
 * Attaches itself to the shared MQTT service on construction; its path spells "quize", and the
 * text must stay exactly so. Delivered data is ignored.
 */
#include "hxbanquestionmessageinterface.h"

#include "hxmqttservice.h"

HxBanQuestionMessageInterface::HxBanQuestionMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxBanQuestionMessageInterface::paths() const
{
    return {QStringLiteral("chat/ban_quize_update")};
}

void HxBanQuestionMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
