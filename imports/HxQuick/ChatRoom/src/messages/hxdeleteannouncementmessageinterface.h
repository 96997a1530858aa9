/*
 * Lets QML ask for a deletion by message ID and lets the MQTT service deliver deletion messages,
 * with all working state kept behind d_ptr.
 */
#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

// Forward declarations suffice because the header uses these classes only through pointers, so its
// users need not include the kernel.
class HxChatKernel;
class HxDeleteAnnouncementMessageInterfacePrivate;

// Deleted announcements leave the announcement list and the discussion board.
class HxDeleteAnnouncementMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxDeleteAnnouncementMessageInterface(QObject *parent = nullptr);
    ~HxDeleteAnnouncementMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

public Q_SLOTS:
    // Returns no result; the row disappears when the deletion message comes back through
    // onMessage().
    void slotSendMessage(qlonglong messageID);

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxDeleteAnnouncementMessageInterface)
    QScopedPointer<HxDeleteAnnouncementMessageInterfacePrivate> d_ptr;
};
