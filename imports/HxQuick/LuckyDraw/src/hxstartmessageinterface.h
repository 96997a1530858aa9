#pragma once

#include <hxclassroomlistener.h>

// "live/lottery_start": the server has opened the draw.
class HxStartMessageInterface : public HxClassroomListener
{
    Q_OBJECT

public:
    explicit HxStartMessageInterface(QObject *parent = nullptr);

Q_SIGNALS:
    void startSuccessed();

protected:
    void handleMessage(const QJsonObject &data) override;
};
