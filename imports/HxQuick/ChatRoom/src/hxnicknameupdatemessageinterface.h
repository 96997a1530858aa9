#pragma once

#include "hxmqttinterface.h"

#include <QObject>

// Listens for its room messages on the MQTT service from construction on.
// Placeholder: it takes its paths but does nothing with them yet.
class HxNicknameUpdateMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxNicknameUpdateMessageInterface(QObject *parent = nullptr);

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;
};
