/*
 * Attaches itself to the shared MQTT service on construction and names chat/ban_all_update as its
 * path; delivered data is ignored.
 */
#include "hxbanallmessageinterface.h"

#include "hxmqttservice.h"

HxBanAllMessageInterface::HxBanAllMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxBanAllMessageInterface::paths() const
{
    return {QStringLiteral("chat/ban_all_update")};
}

void HxBanAllMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
