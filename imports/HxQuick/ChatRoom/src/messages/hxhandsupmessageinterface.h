#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class HxChatKernel;
class HxHandsupMessageInterfacePrivate;

// The room's hands-up switch: only the active pusher may turn it, and the
// server's broadcast of it goes to the chat window.
class HxHandsupMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxHandsupMessageInterface(QObject *parent = nullptr);
    ~HxHandsupMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

Q_SIGNALS:
    void signalMessageReceived(const QVariantMap &message);

public Q_SLOTS:
    void slotSendMessage(const QVariantMap &message);
    void slotSendIsHandupMessage(const QVariantMap &message);

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxHandsupMessageInterface)
    QScopedPointer<HxHandsupMessageInterfacePrivate> d_ptr;
};
