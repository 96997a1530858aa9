#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class HxChatKernel;
class HxBanAllMessageInterfacePrivate;

// Banning all students from the chat: the switch to the web API, the broadcast to the ban dialog.
class HxBanAllMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxBanAllMessageInterface(QObject *parent = nullptr);
    ~HxBanAllMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

Q_SIGNALS:
    void signalMessageReceived(const QVariantMap &message);

public Q_SLOTS:
    void slotSendMessage(const QVariantMap &message);

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxBanAllMessageInterface)
    QScopedPointer<HxBanAllMessageInterfacePrivate> d_ptr;
};
