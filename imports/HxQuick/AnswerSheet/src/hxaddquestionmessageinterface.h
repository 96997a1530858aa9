#pragma once

#include <hxclassroomlistener.h>

// "live/topic_add": the server has created the question posted last.
class HxAddQuestionMessageInterface : public HxClassroomListener
{
    Q_OBJECT

public:
    explicit HxAddQuestionMessageInterface(QObject *parent = nullptr);

Q_SIGNALS:
    void addQuestionSuccessed(int questionID);

protected:
    void handleMessage(const QJsonObject &data) override;
};
