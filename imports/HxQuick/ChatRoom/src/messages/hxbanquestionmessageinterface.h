/*
 * Declares the class that toggles the ban on questions and takes the broadcast of its new state.
 */
#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class HxChatKernel;
class HxBanQuestionMessageInterfacePrivate;

// Forbidding questions; the question list holds the flag the broadcast brings.
class HxBanQuestionMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxBanQuestionMessageInterface(QObject *parent = nullptr);
    ~HxBanQuestionMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

public Q_SLOTS:
    // Takes no wanted state, because the new one is worked out from the flag the question list
    // holds at the time of the call.
    void slotSendMessage();

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxBanQuestionMessageInterface)
    QScopedPointer<HxBanQuestionMessageInterfacePrivate> d_ptr;
};
