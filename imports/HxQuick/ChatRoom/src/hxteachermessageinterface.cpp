/*
 * Ties one handler object to the path chat/teacher_message_create: construction attaches it to the
 * shared MQTT service, and onMessage discards both arguments.
 */
#include "hxteachermessageinterface.h"

#include "hxmqttservice.h"

HxTeacherMessageInterface::HxTeacherMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxTeacherMessageInterface::paths() const
{
    return {QStringLiteral("chat/teacher_message_create")};
}

void HxTeacherMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
