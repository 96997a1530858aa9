#pragma once

#include <hxclassroomlistener.h>

// "live/appraise_start": the server has asked the room to rate the lesson.
class HxStartMessageInterface : public HxClassroomListener
{
    Q_OBJECT

public:
    explicit HxStartMessageInterface(QObject *parent = nullptr);

Q_SIGNALS:
    void startSucceed();

protected:
    void handleMessage(const QJsonObject &data) override;
};
