/*
 * Gives QML two slots, one for announcement text and one for images, and gives the MQTT service
 * the paths and the entry point for incoming messages.
 */
#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class HxChatKernel;
class HxCreateAnnouncementMessageInterfacePrivate;

// New announcements: posted to the web API, shown when the server broadcasts them.
class HxCreateAnnouncementMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxCreateAnnouncementMessageInterface(QObject *parent = nullptr);
    ~HxCreateAnnouncementMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

public Q_SLOTS:
    void slotSendMessage(const QString &message);
    void slotUploadMessage(const QStringList &imageList);

private:
    // Reached through the listener, not directly from onMessage(), so the kernel passed in is
    // never null.
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    // Also makes the private class a friend, which lets it hand the private handleMessage() to the
    // listener.
    Q_DECLARE_PRIVATE(HxCreateAnnouncementMessageInterface)
    QScopedPointer<HxCreateAnnouncementMessageInterfacePrivate> d_ptr;
};
