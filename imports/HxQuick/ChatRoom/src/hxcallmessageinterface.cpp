/*
 * Attaches one object to the shared MQTT service for two families of paths, call/ and rtcserver/,
 * so a single onMessage receives them all and path is what tells them apart. For now both path and
 * data are ignored.
 */
#include "hxcallmessageinterface.h"

#include "hxmqttservice.h"

HxCallMessageInterface::HxCallMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxCallMessageInterface::paths() const
{
    return {QStringLiteral("call/apply"),          QStringLiteral("call/hands_down"),
            QStringLiteral("call/accept"),         QStringLiteral("call/refuse"),
            QStringLiteral("call/over"),           QStringLiteral("call/status"),
            QStringLiteral("rtcserver/join"),      QStringLiteral("rtcserver/answer"),
            QStringLiteral("rtcserver/pub"),       QStringLiteral("rtcserver/offer"),
            QStringLiteral("rtcserver/candidate"), QStringLiteral("rtcserver/unpub")};
}

void HxCallMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
