#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>

class HxChatKernel;
class HxLogoutMessageInterfacePrivate;

// A member who leaves the room: out of the lists; a called student ends the call.
// It only listens: the server sends these messages.
class HxLogoutMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxLogoutMessageInterface(QObject *parent = nullptr);
    ~HxLogoutMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxLogoutMessageInterface)
    QScopedPointer<HxLogoutMessageInterfacePrivate> d_ptr;
};
