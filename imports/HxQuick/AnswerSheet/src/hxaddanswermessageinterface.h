#pragma once

#include <hxclassroomlistener.h>

#include <QVariantMap>

// "live/answer_add": one student's answer. The listener counts the answers
// of the question its page shows and copies the figures into the kernel.
//
// `questionID`, once set (not 0), is the running question: an answer whose
// "topic_id" names another question (a late answer to the one before) is
// not counted. An answer without "topic_id" is counted, as any message with
// a key left out.
class HxAddAnswerMessageInterface : public HxClassroomListener
{
    Q_OBJECT
    Q_PROPERTY(int questionID READ questionID WRITE setQuestionID NOTIFY questionIDChanged)

public:
    explicit HxAddAnswerMessageInterface(QObject *parent = nullptr);

    int questionID() const { return m_questionID; }
    void setQuestionID(int questionID);

    // Freezes the figures: later answers are ignored.
    Q_INVOKABLE void stopAdd();

Q_SIGNALS:
    void questionIDChanged();

protected:
    void handleMessage(const QJsonObject &data) override;

private:
    bool belongsToOtherQuestion(const QJsonObject &data) const;
    QString countAnswer(const QJsonValue &answer);

    QVariantMap m_statistics;
    int m_answerCount = 0;
    int m_questionID = 0;
    bool m_stopped = false;
};
