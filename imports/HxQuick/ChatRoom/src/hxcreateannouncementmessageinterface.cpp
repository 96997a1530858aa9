/*
 * Attaches itself to the shared MQTT service on construction and names chat/announcement_create as
 * its one path; a message delivered there is ignored for now.
 */
#include "hxcreateannouncementmessageinterface.h"

#include "hxmqttservice.h"

HxCreateAnnouncementMessageInterface::HxCreateAnnouncementMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxCreateAnnouncementMessageInterface::paths() const
{
    return {QStringLiteral("chat/announcement_create")};
}

void HxCreateAnnouncementMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
