#pragma once

#include <hxmqttservice.h>

#include <QString>

// Room state comes from the server, on the room's sys_ and manage_ topics.
// Messages are dispatched by path whatever their topic, and anyone in the room
// may publish on chat_<room>: state paths heard there are not the server's.
inline bool hxFromServerTopic()
{
    const QString topic = HxMqttService::instance()->deliveringTopic();
    return topic.startsWith(QLatin1String("sys_")) || topic.startsWith(QLatin1String("manage_"));
}
