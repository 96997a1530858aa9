#pragma once

#include <QObject>

// One winner of a draw, as the end and log pages list it.
class HxLogData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)

public:
    explicit HxLogData(QObject *parent = nullptr);

    QString userID() const { return m_userID; }
    void setUserID(const QString &value);
    QString userName() const { return m_userName; }
    void setUserName(const QString &value);

Q_SIGNALS:
    void userIDChanged();
    void userNameChanged();

private:
    QString m_userID;
    QString m_userName;
};
