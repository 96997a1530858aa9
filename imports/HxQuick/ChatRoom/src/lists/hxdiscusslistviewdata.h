/*
 * Describes a board row to QML, with every field readable, writable and notifying.
 * HxDiscussListViewHandler fills the rows from maps that come from live messages, the local cache
 * or the server's history, so the same type serves messages and time tips alike. Values are
 * independent of each other except that the body setter uses userID.
 */
#pragma once

#include <QObject>
#include <QScopedPointer>

class HxDiscussListViewDataPrivate;

// One row of a discussion board. Setters store and notify on every write.
class HxDiscussListViewData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(qlonglong messageID READ messageID WRITE setMessageID NOTIFY messageIDChanged)
    Q_PROPERTY(QString userType READ userType WRITE setUserType NOTIFY userTypeChanged)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(
        int isSpecialMessage READ isSpecialMessage WRITE setIsSpecialMessage NOTIFY isSpecialMessageChanged)
    Q_PROPERTY(QString headImage READ headImage WRITE setHeadImage NOTIFY headImageChanged)
    Q_PROPERTY(QString messageBody READ messageBody WRITE setMessageBody NOTIFY messageBodyChanged)
public:
    explicit HxDiscussListViewData(QObject *parent = nullptr);
    ~HxDiscussListViewData() override;

    QString userName() const;
    void setUserName(const QString &value);
    QString userID() const;
    void setUserID(const QString &value);
    qlonglong messageID() const;
    void setMessageID(qlonglong value);
    QString userType() const;
    void setUserType(const QString &value);
    QString time() const;
    void setTime(const QString &value);
    int isSpecialMessage() const;
    void setIsSpecialMessage(int value);
    QString headImage() const;
    // Not derived here from userType: the handler builds the qrc path, so changing userType later
    // leaves the image as it is.
    void setHeadImage(const QString &value);
    QString messageBody() const;
    // Call after setUserID(); each call discards the picture loading of the previous body.
    void setMessageBody(const QString &value);

Q_SIGNALS:
    void userNameChanged();
    void userIDChanged();
    void messageIDChanged();
    void userTypeChanged();
    void timeChanged();
    void isSpecialMessageChanged();
    void headImageChanged();
    void messageBodyChanged();

private:
    Q_DECLARE_PRIVATE(HxDiscussListViewData)
    QScopedPointer<HxDiscussListViewDataPrivate> d_ptr;
};
