#pragma once

#include <QJsonObject>
#include <QObject>
#include <QStringList>

// Implemented by every object that wants MQTT messages. The object is a
// QObject that lists this interface in Q_INTERFACES and registers itself with
// HxMqttService::attach(); it is dropped automatically when destroyed.
//
// Each received message {"path": ..., "data": {...}} reaches every listener
// whose paths() holds its "path", once, in attach order.
class HxMqttInterface
{
public:
    // The message paths this listener handles, e.g. "live/lottery_cancel".
    // Asked once after the listener attaches (when the next message comes,
    // not during attach()), so the list must not change while it is attached.
    virtual QStringList paths() const = 0;
    // The message's "data" object; the whole message when it has no "data",
    // an empty object when its "data" is not an object.
    virtual void onMessage(const QString &path, const QJsonObject &data) = 0;
    // True: the service logs the data of this listener's messages (when the
    // "Hx.MqttService" category's debug output is on).
    virtual bool isDebugEnabled() const { return false; }

protected:
    ~HxMqttInterface() = default;
};

#define HxMqttInterface_iid "com.mivon.HxMqttInterface"
Q_DECLARE_INTERFACE(HxMqttInterface, HxMqttInterface_iid)
