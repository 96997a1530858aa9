#pragma once

#include "hxmqttinterface.h"

#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantMap>

class HxChatKernel;
class HxAnswerMessageInterfacePrivate;

// Answers of the teachers: posted to the web API; a broadcast answer joins its
// question, and the first one takes the question out of the unanswered list.
class HxAnswerMessageInterface : public QObject, public HxMqttInterface
{
    Q_OBJECT
    Q_INTERFACES(HxMqttInterface)
public:
    explicit HxAnswerMessageInterface(QObject *parent = nullptr);
    ~HxAnswerMessageInterface() override;

    QStringList paths() const override;
    void onMessage(const QString &path, const QJsonObject &data) override;

public Q_SLOTS:
    void slotSendMessage(const QVariantMap &message);
    void slotUploadMessage(const QStringList &imageList);

private:
    void handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);

    Q_DECLARE_PRIVATE(HxAnswerMessageInterface)
    QScopedPointer<HxAnswerMessageInterfacePrivate> d_ptr;
};
