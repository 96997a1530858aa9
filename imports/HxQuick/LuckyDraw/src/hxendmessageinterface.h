#pragma once

#include <hxclassroomlistener.h>

// "live/lottery_end": the server has closed the draw; its winners become
// the kernel's current winners.
class HxEndMessageInterface : public HxClassroomListener
{
    Q_OBJECT

public:
    explicit HxEndMessageInterface(QObject *parent = nullptr);

Q_SIGNALS:
    void endSuccessed();

protected:
    void handleMessage(const QJsonObject &data) override;
};
