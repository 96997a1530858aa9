/*
 * Makes one answer a QObject so that QML can read its fields and follow their changes one by one.
 */
#pragma once

#include <QObject>

// One student's answer to the running question, as the answer list shows it.
class HxAnswerData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int questionID READ questionID WRITE setQuestionID NOTIFY questionIDChanged)
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(int useTime READ useTime WRITE setUseTime NOTIFY useTimeChanged)
    Q_PROPERTY(QString answer READ answer WRITE setAnswer NOTIFY answerChanged)

public:
    // The parent deletes the item; HxAnswerDataHandler passes itself here.
    explicit HxAnswerData(QObject *parent = nullptr);

    int questionID() const { return m_questionID; }
    void setQuestionID(int value);
    QString userID() const { return m_userID; }
    void setUserID(const QString &value);
    QString userName() const { return m_userName; }
    void setUserName(const QString &value);
    int useTime() const { return m_useTime; }
    void setUseTime(int value);
    QString answer() const { return m_answer; }
    void setAnswer(const QString &value);

Q_SIGNALS:
    // Emitted after the member is written, so a slot reading the property already gets the new
    // value.
    void questionIDChanged();
    void userIDChanged();
    void userNameChanged();
    void useTimeChanged();
    void answerChanged();

private:
    // Zero and empty are also what a field left out of the message ends up as, because append()
    // converts the absent map entry with toInt() or toString().
    int m_questionID = 0;
    QString m_userID;
    QString m_userName;
    int m_useTime = 0;
    QString m_answer;
};
