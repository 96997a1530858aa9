/*
 * Declares the answer row that QML reads through notifying properties, with storage kept in a
 * private class so the fields can change without touching this header. Each property pairs a
 * getter with a setter that does not compare old and new values, so writing back an unchanged
 * value notifies again. Writing messageBody has a further effect, as it restarts the loading of
 * the body's pictures.
 */
#pragma once

#include <QObject>
#include <QScopedPointer>

class HxAnswerListViewDataPrivate;

// One answer to a question; destMessageID is the question's id. Setters store and notify on every write.
class HxAnswerListViewData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(qlonglong messageID READ messageID WRITE setMessageID NOTIFY messageIDChanged)
    Q_PROPERTY(qlonglong destMessageID READ destMessageID WRITE setDestMessageID NOTIFY destMessageIDChanged)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(int isPrivateAnswered READ isPrivateAnswered WRITE setIsPrivateAnswered NOTIFY
                   isPrivateAnsweredChanged)
    Q_PROPERTY(QString messageBody READ messageBody WRITE setMessageBody NOTIFY messageBodyChanged)

public:
    explicit HxAnswerListViewData(QObject *parent = nullptr);
    ~HxAnswerListViewData() override;

    QString userName() const;
    void setUserName(const QString &value);
    QString userID() const;
    void setUserID(const QString &value);
    qlonglong messageID() const;
    void setMessageID(qlonglong value);
    qlonglong destMessageID() const;
    void setDestMessageID(qlonglong value);
    QString time() const;
    void setTime(const QString &value);
    int isPrivateAnswered() const;
    void setIsPrivateAnswered(int value);
    QString messageBody() const;
    // Needs userID set beforehand, since the loader is given the id held at the time of the call.
    void setMessageBody(const QString &value);

Q_SIGNALS:
    void userNameChanged();
    void userIDChanged();
    void messageIDChanged();
    void destMessageIDChanged();
    void timeChanged();
    void isPrivateAnsweredChanged();
    void messageBodyChanged();

private:
    Q_DECLARE_PRIVATE(HxAnswerListViewData)
    QScopedPointer<HxAnswerListViewDataPrivate> d_ptr;
};
