/*
 * Exposes an announcement to QML as notifying properties over a private class defined in the
 * source file. The fields are independent except for messageBody, whose setter also reads userID
 * and starts picture loading, so the order of the writes matters there.
 */
#pragma once

#include <QObject>
#include <QScopedPointer>

class HxAnnouncementListViewDataPrivate;

// One announcement of the room. Setters store and notify on every write.
class HxAnnouncementListViewData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(qlonglong messageID READ messageID WRITE setMessageID NOTIFY messageIDChanged)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(QString messageBody READ messageBody WRITE setMessageBody NOTIFY messageBodyChanged)

public:
    explicit HxAnnouncementListViewData(QObject *parent = nullptr);
    ~HxAnnouncementListViewData() override;

    QString userName() const;
    void setUserName(const QString &value);
    QString userID() const;
    void setUserID(const QString &value);
    qlonglong messageID() const;
    void setMessageID(qlonglong value);
    QString time() const;
    void setTime(const QString &value);
    QString messageBody() const;
    // Set userID first: the picture loader gets the id held at this moment, and a later
    // setUserID() does not pass it on. messageBody() may change again after the call.
    void setMessageBody(const QString &value);

Q_SIGNALS:
    void userNameChanged();
    void userIDChanged();
    void messageIDChanged();
    void timeChanged();
    void messageBodyChanged();

private:
    Q_DECLARE_PRIVATE(HxAnnouncementListViewData)
    QScopedPointer<HxAnnouncementListViewDataPrivate> d_ptr;
};
