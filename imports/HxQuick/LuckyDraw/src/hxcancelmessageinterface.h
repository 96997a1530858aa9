#pragma once

#include <hxclassroomlistener.h>

// "live/lottery_cancel": the server has cancelled the open draw.
class HxCancelMessageInterface : public HxClassroomListener
{
    Q_OBJECT

public:
    explicit HxCancelMessageInterface(QObject *parent = nullptr);

Q_SIGNALS:
    void cancelSuccessed();

protected:
    void handleMessage(const QJsonObject &data) override;
};
