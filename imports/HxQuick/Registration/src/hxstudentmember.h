/*
 * Offers a student's five texts to QML as properties, each with its own change signal, so a
 * binding is updated when one of them is set. HxRegistrationObjPrivate::fillMembers builds these
 * objects from the sign-in record and puts them into the list model.
 */
#pragma once

#include <QObject>

// One student of a sign-in record, as the record lists show it.
class HxStudentMember : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString roomNumber READ roomNumber WRITE setRoomNumber NOTIFY roomNumberChanged)
    Q_PROPERTY(QString nickName READ nickName WRITE setNickName NOTIFY nickNameChanged)
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY roleChanged)
    Q_PROPERTY(QString systemType READ systemType WRITE setSystemType NOTIFY systemTypeChanged)

public:
    // Takes no parent, so the creator has to see to the deletion. The five parameters have the
    // same type: the compiler will not notice two of them swapped.
    HxStudentMember(const QString &roomNumber, const QString &nickName, const QString &uuid,
                    const QString &role, const QString &systemType);

    QString roomNumber() const { return m_roomNumber; }
    void setRoomNumber(const QString &value);
    QString nickName() const { return m_nickName; }
    void setNickName(const QString &value);
    QString uuid() const { return m_uuid; }
    void setUuid(const QString &value);
    QString role() const { return m_role; }
    void setRole(const QString &value);
    QString systemType() const { return m_systemType; }
    void setSystemType(const QString &value);

Q_SIGNALS:
    void roomNumberChanged();
    void nickNameChanged();
    void uuidChanged();
    void roleChanged();
    void systemTypeChanged();

private:
    QString m_roomNumber;
    QString m_nickName;
    QString m_uuid;
    QString m_role;
    QString m_systemType;
};
