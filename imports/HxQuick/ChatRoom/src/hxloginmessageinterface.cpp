/*
 * Attaches itself to the shared MQTT service on construction and names chat/login_update as its
 * path; delivered data is ignored.
 */
#include "hxloginmessageinterface.h"

#include "hxmqttservice.h"

HxLoginMessageInterface::HxLoginMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxLoginMessageInterface::paths() const
{
    return {QStringLiteral("chat/login_update")};
}

void HxLoginMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
