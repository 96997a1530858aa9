/*
 * Attaches itself to the shared MQTT service on construction and names chat/logout_update as its
 * path; delivered data is ignored.
 */
#include "hxlogoutmessageinterface.h"

#include "hxmqttservice.h"

HxLogoutMessageInterface::HxLogoutMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxLogoutMessageInterface::paths() const
{
    return {QStringLiteral("chat/logout_update")};
}

void HxLogoutMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
