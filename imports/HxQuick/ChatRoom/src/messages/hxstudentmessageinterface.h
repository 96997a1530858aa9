#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>

class HxChatKernel;
class HxStudentMessageInterfacePrivate;

// The student board's chat messages: sent on the room topic, shown only when
// the broker returns them (the sender's own included).
class HxStudentMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxStudentMessageInterface(QObject *parent = nullptr);
    ~HxStudentMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

public Q_SLOTS:
    void slotSendMessage(const QString &message);
    void slotUploadMessage(const QStringList &imageList);

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxStudentMessageInterface)
    QScopedPointer<HxStudentMessageInterfacePrivate> d_ptr;
};
