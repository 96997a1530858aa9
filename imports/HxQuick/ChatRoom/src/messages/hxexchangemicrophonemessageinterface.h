#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class HxChatKernel;
class HxExchangeMicrophoneMessageInterfacePrivate;

// The hand-over of the live stream between teachers: every message of the
// room goes to the kernel's exchangeMicrophone signal, whoever it is for;
// the host program decides.
class HxExchangeMicrophoneMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxExchangeMicrophoneMessageInterface(QObject *parent = nullptr);
    ~HxExchangeMicrophoneMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

Q_SIGNALS:
    // Part of the interface QML sees; the kernel's signal carries the messages.
    void signalMessageReceived(const QVariantMap &message);

public Q_SLOTS:
    void slotSendMessage(const QVariantMap &message);

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxExchangeMicrophoneMessageInterface)
    QScopedPointer<HxExchangeMicrophoneMessageInterfacePrivate> d_ptr;
};
