/*
 * Ties one handler object to the path chat/student_message_create: construction attaches it to the
 * shared MQTT service, and onMessage discards both arguments.
 */
#include "hxstudentmessageinterface.h"

#include "hxmqttservice.h"

HxStudentMessageInterface::HxStudentMessageInterface(QObject *parent)
    : QObject(parent)
{
    HxMqttService::instance()->attach(this);
}

QStringList HxStudentMessageInterface::paths() const
{
    return {QStringLiteral("chat/student_message_create")};
}

void HxStudentMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    Q_UNUSED(path)
    Q_UNUSED(data)
}
