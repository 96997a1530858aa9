/*
 * Declares the interface that sends a question and receives the broadcast of new ones.
 */
#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class HxChatKernel;
class HxQuestionMessageInterfacePrivate;

// Questions of the students: each goes to both question lists and raises both counts.
class HxQuestionMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxQuestionMessageInterface(QObject *parent = nullptr);
    ~HxQuestionMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

public Q_SLOTS:
    // Adds nothing to the lists itself; a row appears when a question broadcast is handled.
    void slotSendMessage(const QString &message);

private:
    // Updates both lists and both counts in one go, so they have to be changed together.
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxQuestionMessageInterface)
    QScopedPointer<HxQuestionMessageInterfacePrivate> d_ptr;
};
