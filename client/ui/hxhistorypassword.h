#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>

class HxHistoryPasswordPrivate;
class HxTeacherKernel;

// One remembered room password: room number, password, time of day.
class HxHistoryPasswordData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString roomid READ roomid WRITE setRoomid NOTIFY roomidChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY timeChanged)

public:
    using QObject::QObject;

    QString roomid() const { return m_roomid; }
    void setRoomid(const QString &roomid);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString time() const { return m_time; }
    void setTime(const QString &time);

Q_SIGNALS:
    void roomidChanged();
    void passwordChanged();
    void timeChanged();

private:
    QString m_roomid;
    QString m_password;
    QString m_time;
};

// The room-password history the core keeps, as a list for the login
// window's drop-down; read once, when the kernel is made.
class HxHistoryPassword : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *passwordDatas READ passwordDatas CONSTANT)

public:
    explicit HxHistoryPassword(HxTeacherKernel *parent);
    ~HxHistoryPassword() override;

    QAbstractListModel *passwordDatas() const;

private:
    QScopedPointer<HxHistoryPasswordPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxHistoryPassword)
};

Q_DECLARE_METATYPE(HxHistoryPasswordData *)
