#pragma once

#include <hxclassroomlistener.h>

// "live/topic_end": the server has ended the running question.
class HxEndQuestionMessageInterface : public HxClassroomListener
{
    Q_OBJECT

public:
    explicit HxEndQuestionMessageInterface(QObject *parent = nullptr);

Q_SIGNALS:
    void endQuestionSuccessed();

protected:
    void handleMessage(const QJsonObject &data) override;
};
