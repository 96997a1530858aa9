/*
 * Declares a small QObject with three text properties that QML can bind to. HxChatKernel owns one
 * instance and refills it in setActivePusher(), so the object stays the same while its contents
 * change.
 */
#pragma once

#include <QObject>
#include <QScopedPointer>

// Only the name is needed here; the fields can change without touching the users of this header.
class HxActivePusherInfoPrivate;

// The teacher whose stream is live, as the teacher list knows them.
// Setters notify only on a change.
class HxActivePusherInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(QString userType READ userType WRITE setUserType NOTIFY userTypeChanged)
public:
    explicit HxActivePusherInfo(QObject *parent = nullptr);
    ~HxActivePusherInfo() override;

    QString userName() const;
    void setUserName(const QString &userName);
    QString userID() const;
    void setUserID(const QString &userID);
    QString userType() const;
    void setUserType(const QString &userType);

Q_SIGNALS:
    void userNameChanged();
    void userIDChanged();
    void userTypeChanged();

private:
    Q_DECLARE_PRIVATE(HxActivePusherInfo)
    QScopedPointer<HxActivePusherInfoPrivate> d_ptr;
};
