/*
 * Ties one handler object to the path chat/nickname_update: its constructor attaches it to the
 * shared MQTT service, and onMessage drops what arrives unread.
 */
#include "hxnicknameupdatemessageinterface.h"

#include "hxmqttservice.h"

HxNicknameUpdateMessageInterface::HxNicknameUpdateMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxNicknameUpdateMessageInterface::paths() const
{
    return {QStringLiteral("chat/nickname_update")};
}

void HxNicknameUpdateMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
