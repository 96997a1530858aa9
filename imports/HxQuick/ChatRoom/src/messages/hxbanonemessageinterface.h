/*
 * Declares the class that sends one student's ban over the message manager and takes the broadcast
 * answer through the MQTT interface.
 */
#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class HxChatKernel;
class HxBanOneMessageInterfacePrivate;

// Banning one student from speaking; the student list shows the broadcast.
class HxBanOneMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxBanOneMessageInterface(QObject *parent = nullptr);
    ~HxBanOneMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

public Q_SLOTS:
    // Takes the present flag, not the wanted one: 0 sends the status 1, other values send 0.
    void slotSendMessage(const QString &userID, int isBan);
    void slotSendMessage(const QString &userID);

private:
    // The listener's handler, reached through onMessage.
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxBanOneMessageInterface)
    QScopedPointer<HxBanOneMessageInterfacePrivate> d_ptr;
};
