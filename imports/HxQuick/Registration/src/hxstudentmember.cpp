/*
 * Stores the five texts of a student and reports later changes to them. The constructor fills the
 * fields directly and emits nothing, while the setters share one macro that compares, stores and
 * then emits.
 */
#include "hxstudentmember.h"

HxStudentMember::HxStudentMember(const QString &roomNumber, const QString &nickName, const QString &uuid,
                                 const QString &role, const QString &systemType)
    : m_roomNumber(roomNumber)
    , m_nickName(nickName)
    , m_uuid(uuid)
    , m_role(role)
    , m_systemType(systemType)
{
}

// Needs a parameter called value. Setting "R1" over "R1" returns early without a signal; "R2" is
// stored before the signal, so a listener that calls the getter reads "R2".
#define HX_SETTER(member, signal)                                                                            \
    if (member == value)                                                                                     \
        return;                                                                                              \
    member = value;                                                                                          \
    Q_EMIT signal();

void HxStudentMember::setRoomNumber(const QString &value)
{
    HX_SETTER(m_roomNumber, roomNumberChanged)
}
void HxStudentMember::setNickName(const QString &value)
{
    HX_SETTER(m_nickName, nickNameChanged)
}
void HxStudentMember::setUuid(const QString &value)
{
    HX_SETTER(m_uuid, uuidChanged)
}
void HxStudentMember::setRole(const QString &value)
{
    HX_SETTER(m_role, roleChanged)
}
void HxStudentMember::setSystemType(const QString &value)
{
    HX_SETTER(m_systemType, systemTypeChanged)
}
