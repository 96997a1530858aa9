/*
 * Ties a listener to the MQTT service and filters its messages by path.
 */
#include "hxclassroomlistener.h"

#include <hxmqttservice.h>

HxClassroomListener::HxClassroomListener(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
{
    // m_path is already set here, as paths() needs it, but the subclass part is not yet
    // constructed.
    HxMqttService::instance()->attach(this);
}

QStringList HxClassroomListener::paths() const
{
    return {m_path};
}

void HxClassroomListener::onMessage(const QString &path, const QJsonObject &data)
{
    if (path != m_path)
        return;
    handleMessage(data);
}
