#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>

class HxChatKernel;
class HxNicknameUpdateMessageInterfacePrivate;

// A member's new name, in both staff lists and, for this user, in the kernel.
// It only listens: the server sends these messages.
class HxNicknameUpdateMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxNicknameUpdateMessageInterface(QObject *parent = nullptr);
    ~HxNicknameUpdateMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxNicknameUpdateMessageInterface)
    QScopedPointer<HxNicknameUpdateMessageInterfacePrivate> d_ptr;
};
