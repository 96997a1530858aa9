/*
 * Attaches itself to the shared MQTT service on construction and names chat/announcement_delete as
 * its one path; a message delivered there is ignored for now.
 */
#include "hxdeleteannouncementmessageinterface.h"

#include "hxmqttservice.h"

HxDeleteAnnouncementMessageInterface::HxDeleteAnnouncementMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxDeleteAnnouncementMessageInterface::paths() const
{
    return {QStringLiteral("chat/announcement_delete")};
}

void HxDeleteAnnouncementMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
