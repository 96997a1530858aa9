/*
 * Attaches itself to the shared MQTT service on construction and names
 * chat/exchange_microphone_create as its one path; a message delivered there is ignored for now.
 */
#include "hxexchangemicrophonemessageinterface.h"

#include "hxmqttservice.h"

HxExchangeMicrophoneMessageInterface::HxExchangeMicrophoneMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxExchangeMicrophoneMessageInterface::paths() const
{
    return {QStringLiteral("chat/exchange_microphone_create")};
}

void HxExchangeMicrophoneMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
