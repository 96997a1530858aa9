/*
 * Declares the two-way oust interface: slots that send the order and a listener side that applies
 * the broadcast.
 */
#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class HxChatKernel;
class HxOustMessageInterfacePrivate;

// Ousting a student; the broadcast marks and then removes the student, whatever its status.
class HxOustMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxOustMessageInterface(QObject *parent = nullptr);
    ~HxOustMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

public Q_SLOTS:
    // Looks up the student's present status in the list and passes it to the overload below.
    void slotSendMessage(const QString &userID);
    // isOust is the status the student has now, not the one wanted; the opposite is sent.
    void slotSendMessage(const QString &userID, int isOust);

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxOustMessageInterface)
    QScopedPointer<HxOustMessageInterfacePrivate> d_ptr;
};
