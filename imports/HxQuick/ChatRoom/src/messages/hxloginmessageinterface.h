#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>

class HxChatKernel;
class HxLoginMessageInterfacePrivate;

// A member who comes into the room: into the student list or both staff lists.
// It only listens: the server sends these messages.
class HxLoginMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxLoginMessageInterface(QObject *parent = nullptr);
    ~HxLoginMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxLoginMessageInterface)
    QScopedPointer<HxLoginMessageInterfacePrivate> d_ptr;
};
