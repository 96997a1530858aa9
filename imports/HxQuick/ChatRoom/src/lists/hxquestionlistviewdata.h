/*
 * Declares a question row as a view sees it: its fields as properties with change signals, plus a
 * nested model of answers. The handler sets the fields when it builds the item and later adds
 * answers through plain methods. These are neither slots nor invokable, so QML sees the answers
 * through answerDatas. Property writes are not compared with the old value, so each one signals.
 */
#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>
#include <QVariantList>
#include <QVariantMap>

class HxQuestionListViewDataPrivate;

// One question with its answers (a model of its own). The four visibility
// properties keep the row's view state as 0 or 1 across delegate re-creation.
class HxQuestionListViewData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(qlonglong messageID READ messageID WRITE setMessageID NOTIFY messageIDChanged)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(int isAnswered READ isAnswered WRITE setIsAnswered NOTIFY isAnsweredChanged)
    Q_PROPERTY(QString messageBody READ messageBody WRITE setMessageBody NOTIFY messageBodyChanged)
    Q_PROPERTY(int cancelButtonVisible READ cancelButtonVisible WRITE setCancelButtonVisible NOTIFY
                   cancelButtonVisibleChanged)
    Q_PROPERTY(int toolBarVisible READ toolBarVisible WRITE setToolBarVisible NOTIFY toolBarVisibleChanged)
    Q_PROPERTY(int answerViewVisible READ answerViewVisible WRITE setAnswerViewVisible NOTIFY
                   answerViewVisibleChanged)
    Q_PROPERTY(int inputTextEditVisible READ inputTextEditVisible WRITE setInputTextEditVisible NOTIFY
                   inputTextEditVisibleChanged)
    Q_PROPERTY(qlonglong delegateItemHeight READ delegateItemHeight WRITE setDelegateItemHeight NOTIFY
                   delegateItemHeightChanged)
    Q_PROPERTY(QAbstractListModel *answerDatas READ answerDatas CONSTANT)

public:
    explicit HxQuestionListViewData(QObject *parent = nullptr);
    // Defined in the source file, where the private class is complete, as QScopedPointer needs in
    // order to delete it.
    ~HxQuestionListViewData() override;

    QString userName() const;
    void setUserName(const QString &value);
    QString userID() const;
    void setUserID(const QString &value);
    qlonglong messageID() const;
    void setMessageID(qlonglong value);
    QString time() const;
    void setTime(const QString &value);
    // Set to 1 by the handler when it adds an answer; not computed from answerCount.
    int isAnswered() const;
    void setIsAnswered(int value);
    // May differ from the text last set, since the picture loader replaces parts of it.
    QString messageBody() const;
    void setMessageBody(const QString &value);
    int cancelButtonVisible() const;
    // Takes a bool although the property is an int, so any nonzero write ends up as 1.
    void setCancelButtonVisible(bool value);
    int toolBarVisible() const;
    void setToolBarVisible(bool value);
    int answerViewVisible() const;
    void setAnswerViewVisible(bool value);
    int inputTextEditVisible() const;
    void setInputTextEditVisible(bool value);
    qlonglong delegateItemHeight() const;
    void setDelegateItemHeight(qlonglong value);

    // One model for the question's whole life; only its rows change.
    QAbstractListModel *answerDatas() const;

    // Each element is read as a map. Ids that are missing or not numeric read as 0.
    void appendAnswers(const QVariantList &answers);
    void appendAnswer(const QVariantMap &answer);
    // Goes in at row 0, while the append methods add at the end.
    void insertAnswer(const QVariantMap &answer);
    void clearAnswers();
    int answerCount() const;

Q_SIGNALS:
    void userNameChanged();
    void userIDChanged();
    void messageIDChanged();
    void timeChanged();
    void isAnsweredChanged();
    void messageBodyChanged();
    void cancelButtonVisibleChanged();
    void toolBarVisibleChanged();
    void answerViewVisibleChanged();
    void inputTextEditVisibleChanged();
    void delegateItemHeightChanged();

private:
    Q_DECLARE_PRIVATE(HxQuestionListViewData)
    QScopedPointer<HxQuestionListViewDataPrivate> d_ptr;
};
