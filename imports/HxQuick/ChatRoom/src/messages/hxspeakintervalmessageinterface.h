/*
 * Declares the interface that sends the speaking interval and signals the one received.
 */
#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class HxChatKernel;
class HxSpeakIntervalMessageInterfacePrivate;

// The minimum interval between a student's messages: to the web API, the broadcast to the ban dialog.
class HxSpeakIntervalMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxSpeakIntervalMessageInterface(QObject *parent = nullptr);
    ~HxSpeakIntervalMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

Q_SIGNALS:
    // Carries the map as the manager parsed it; it is emitted for each handled broadcast, with no
    // check of its content.
    void signalMessageReceived(const QVariantMap &message);

public Q_SLOTS:
    // Reads only the key "speakInterval" from the map, as an int; other keys are ignored.
    void slotSendMessage(const QVariantMap &message);

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxSpeakIntervalMessageInterface)
    QScopedPointer<HxSpeakIntervalMessageInterfacePrivate> d_ptr;
};
