/*
 * Attaches itself to the shared MQTT service on construction and names call/handsup as its path;
 * delivered data is ignored.
 */
#include "hxhandsupmessageinterface.h"

#include "hxmqttservice.h"

HxHandsupMessageInterface::HxHandsupMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxHandsupMessageInterface::paths() const
{
    return {QStringLiteral("call/handsup")};
}

void HxHandsupMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
