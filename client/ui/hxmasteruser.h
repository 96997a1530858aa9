/*
 * Describes a room contact that QML can show and partly edit. Only the nickname and the data type
 * are writable as properties; the other setters serve C++ code such as loadFromJson(). Data lives
 * in a private object, which a subclass can replace through the protected constructor.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QScopedPointer>

class HxMasterUserPrivate;

// One member of the room's contact list, with its local edit state.
class HxMasterUser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(UserRole userRole READ userRole NOTIFY userRoleChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY userIdChanged)
    Q_PROPERTY(QString nickName READ nickName WRITE setNickName NOTIFY nickNameChanged)
    Q_PROPERTY(QString roomId READ roomId NOTIFY roomIdChanged)
    Q_PROPERTY(QString cellphoneNumber READ cellphoneNumber NOTIFY cellphoneNumberChanged)
    Q_PROPERTY(ContactDataType dataType READ dataType WRITE setDataType NOTIFY dataTypeChanged)

public:
    // The values equal the server's "identity" numbers, and loadFromJson() accepts the range
    // Teacher to Student, so a role added after Student needs that check widened.
    enum UserRole { Unknown = 0, Teacher = 1, Compere = 2, Assistant = 3, Student = 4 };
    Q_ENUM(UserRole)
    enum ContactDataType { DataType_Base = 0, DataType_New = 1, DataType_Delete = 2 };
    Q_ENUM(ContactDataType)

    explicit HxMasterUser(QObject *parent = nullptr);
    ~HxMasterUser() override;

    UserRole userRole() const;
    void setUserRole(UserRole role);
    QString userId() const;
    void setUserId(const QString &id);
    QString nickName() const;
    void setNickName(const QString &name);
    QString roomId() const;
    void setRoomId(const QString &id);
    QString cellphoneNumber() const;
    void setCellphoneNumber(const QString &number);
    ContactDataType dataType() const;
    void setDataType(ContactDataType type);
    // Not a Q_PROPERTY, and loadFromJson() leaves it alone, as it does the data type.
    QString sequenceId() const;
    void setSequenceId(const QString &id);

    // A contact record of the server: "id", "name", "room_num", "phone",
    // "identity" (the role as text).
    virtual void loadFromJson(const QJsonObject &record);

Q_SIGNALS:
    void userRoleChanged();
    void userIdChanged();
    void nickNameChanged();
    void cellphoneNumberChanged();
    void roomIdChanged();
    void dataTypeChanged();
    void sequenceIdChanged();

protected:
    // For subclasses that bring an extended private object; it must be allocated with new.
    HxMasterUser(HxMasterUserPrivate &dd, QObject *parent);
    QScopedPointer<HxMasterUserPrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxMasterUser)
};

Q_DECLARE_METATYPE(HxMasterUser *)
