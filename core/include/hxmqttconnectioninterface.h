#pragma once

#include <QObject>

// Implemented by objects that want to hear when the MQTT connection comes up
// or goes down; registered like HxMqttInterface with HxMqttService::attach().
class HxMqttConnectionInterface
{
public:
    // After every (re)connection, once all recorded topics are subscribed.
    virtual void onConnected() = 0;
    virtual void onDisconnected() = 0;

protected:
    ~HxMqttConnectionInterface() = default;
};

#define HxMqttConnectionInterface_iid "com.mivon.HxMqttConnectionInterface"
Q_DECLARE_INTERFACE(HxMqttConnectionInterface, HxMqttConnectionInterface_iid)
