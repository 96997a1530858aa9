#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QStringList>

class HxHttpHandlerPrivate;

// The answer sheet's three web requests. Results come back as signals only;
// the start and end of a question are confirmed by "live/topic_add" and
// "live/topic_end" messages, not by the reply.
class HxHttpHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int questionType READ questionType WRITE setQuestionType NOTIFY questionTypeChanged)
    Q_PROPERTY(QStringList optionList READ optionList WRITE setOptionList NOTIFY optionListChanged)
    Q_PROPERTY(int optionCount READ optionCount WRITE setOptionCount NOTIFY optionCountChanged)
    Q_PROPERTY(int limitMinute READ limitMinute WRITE setLimitMinute NOTIFY limitMinuteChanged)
    Q_PROPERTY(int limitSecond READ limitSecond WRITE setLimitSecond NOTIFY limitSecondChanged)
    Q_PROPERTY(bool isLimited READ isLimited WRITE setIsLimited NOTIFY isLimitedChanged)
    Q_PROPERTY(bool rightAnswer READ rightAnswer WRITE setRightAnswer NOTIFY rightAnswerChanged)

public:
    explicit HxHttpHandler(QObject *parent = nullptr);
    ~HxHttpHandler() override;

    int questionType() const;
    void setQuestionType(int type);
    QStringList optionList() const;
    void setOptionList(const QStringList &list);
    int optionCount() const;
    void setOptionCount(int count);
    int limitMinute() const;
    void setLimitMinute(int minute);
    int limitSecond() const;
    void setLimitSecond(int second);
    bool isLimited() const;
    void setIsLimited(bool limited);
    bool rightAnswer() const;
    void setRightAnswer(bool right);

    // POST "api/v1/topic_add" with the question the properties describe.
    Q_INVOKABLE void addQuestion();
    // POST "api/v1/topic_end"; endType 1 by the teacher, 2 by the time limit.
    Q_INVOKABLE void endQuestion(int questionID, int endType);
    // GET "api/v1/topic": is an older question still open?
    Q_INVOKABLE void getQuestion();

    // The body addQuestion() posts, built from the properties (and setting
    // questionType without its signal).
    QJsonObject questionBody();
    // What getQuestion() does with its reply; public for the fuzz target.
    void handleQuestionReply(int statusCode, const QJsonValue &data);

Q_SIGNALS:
    void questionTypeChanged();
    void optionListChanged();
    void optionCountChanged();
    void limitMinuteChanged();
    void limitSecondChanged();
    void isLimitedChanged();
    void rightAnswerChanged();
    void failed();
    void getQuestionSuccessed(int questionID, int isEnd);

private:
    Q_DECLARE_PRIVATE(HxHttpHandler)
    QScopedPointer<HxHttpHandlerPrivate> d_ptr;
};
