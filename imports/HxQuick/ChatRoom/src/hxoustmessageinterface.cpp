/*
 * Ties one handler object to the path chat/oust_update: construction attaches it to the MQTT
 * service, and onMessage ignores its arguments.
 */
#include "hxoustmessageinterface.h"

#include "hxmqttservice.h"

HxOustMessageInterface::HxOustMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxOustMessageInterface::paths() const
{
    return {QStringLiteral("chat/oust_update")};
}

void HxOustMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
