/*
 * Holds one contact's data and tells listeners about each real change. Two macros generate the
 * getters and setters over the private object, and loadFromJson() fills the contact by calling
 * those setters, so a reload signals just the fields that differ. The signals go out one by one
 * during the load, so a slot on userIdChanged() still reads the previous name, room, number and
 * role.
 */
#include "hxmasteruser.h"
#include "hxmasteruser_p.h"

// Delegates to the protected constructor. The private object merely stores the owner pointer,
// which is why it may receive it before the QObject base exists.
HxMasterUser::HxMasterUser(QObject *parent)
    : HxMasterUser(*new HxMasterUserPrivate(this), parent)
{
}

// Takes ownership of dd through d_ptr, so the reference must be to an object made with new.
HxMasterUser::HxMasterUser(HxMasterUserPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
}

// Defined here because QScopedPointer needs the complete private class to delete it.
HxMasterUser::~HxMasterUser() = default;

// The private field must bear the getter's name. The value is stored before the signal, so slots
// read the new one, and the equality test ends loops where a slot sets the same value again.
#define HX_MASTER_USER_FIELD(Type, getter, setter, signal)                                                   \
    Type HxMasterUser::getter() const                                                                        \
    {                                                                                                        \
        return d_func()->getter;                                                                             \
    }                                                                                                        \
    void HxMasterUser::setter(Type value)                                                                    \
    {                                                                                                        \
        Q_D(HxMasterUser);                                                                                   \
        if (d->getter == value)                                                                              \
            return;                                                                                          \
        d->getter = value;                                                                                   \
        Q_EMIT signal();                                                                                     \
    }

HX_MASTER_USER_FIELD(HxMasterUser::UserRole, userRole, setUserRole, userRoleChanged)
HX_MASTER_USER_FIELD(HxMasterUser::ContactDataType, dataType, setDataType, dataTypeChanged)

#define HX_MASTER_USER_TEXT(getter, setter, signal)                                                          \
    QString HxMasterUser::getter() const                                                                     \
    {                                                                                                        \
        return d_func()->getter;                                                                             \
    }                                                                                                        \
    void HxMasterUser::setter(const QString &value)                                                          \
    {                                                                                                        \
        Q_D(HxMasterUser);                                                                                   \
        if (d->getter == value)                                                                              \
            return;                                                                                          \
        d->getter = value;                                                                                   \
        Q_EMIT signal();                                                                                     \
    }

HX_MASTER_USER_TEXT(userId, setUserId, userIdChanged)
HX_MASTER_USER_TEXT(nickName, setNickName, nickNameChanged)
HX_MASTER_USER_TEXT(roomId, setRoomId, roomIdChanged)
HX_MASTER_USER_TEXT(cellphoneNumber, setCellphoneNumber, cellphoneNumberChanged)
HX_MASTER_USER_TEXT(sequenceId, setSequenceId, sequenceIdChanged)

void HxMasterUser::loadFromJson(const QJsonObject &record)
{
    // The id must be a JSON number: text or a missing key gives 0 and so the user id "0".
    setUserId(QString::number(record.value(QLatin1String("id")).toInt()));
    setNickName(record.value(QLatin1String("name")).toString());
    setRoomId(record.value(QLatin1String("room_num")).toString());
    setCellphoneNumber(record.value(QLatin1String("phone")).toString());
    // The role arrives as text. "4" becomes Student; "5", "abc" or a missing key falls outside
    // Teacher to Student and becomes Unknown. The test relies on the roles having consecutive
    // values.
    const int role = record.value(QLatin1String("identity")).toString().toInt();
    setUserRole(role >= Teacher && role <= Student ? UserRole(role) : Unknown);
}
