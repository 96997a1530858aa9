/*
 * Ties one handler object to the path chat/speak_interval_update: construction attaches it to the
 * shared MQTT service, and onMessage leaves both arguments unused.
 */
#include "hxspeakintervalmessageinterface.h"

#include "hxmqttservice.h"

HxSpeakIntervalMessageInterface::HxSpeakIntervalMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxSpeakIntervalMessageInterface::paths() const
{
    return {QStringLiteral("chat/speak_interval_update")};
}

void HxSpeakIntervalMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
