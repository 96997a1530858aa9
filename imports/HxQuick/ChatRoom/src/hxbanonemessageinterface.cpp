/*
 * Attaches itself to the shared MQTT service on construction and names chat/ban_one_update as its
 * path; delivered data is ignored.
 */
#include "hxbanonemessageinterface.h"

#include "hxmqttservice.h"

HxBanOneMessageInterface::HxBanOneMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxBanOneMessageInterface::paths() const
{
    return {QStringLiteral("chat/ban_one_update")};
}

void HxBanOneMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
