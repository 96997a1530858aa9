#pragma once

#include <hxmqttinterface.h>

#include <QObject>

// The shape every classroom tool's MQTT listener shares: a QObject that
// implements HxMqttInterface for exactly one "live/..." path and attaches
// itself to the process's MQTT service when it is made, so it hears that
// path from the moment QML creates it until it is destroyed.
//
// onMessage() compares the path exactly and hands matching data to
// handleMessage(); subclasses read their keys with contains() checks.
class HxClassroomListener : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)

public:
    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

protected:
    HxClassroomListener(const QString &path, QObject *parent);
    virtual void handleMessage(const QJsonObject &data) = 0;

private:
    const QString m_path;
};
