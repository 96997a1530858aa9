/*
 * Copies the web API's user record into the user object, taking the user id from the web service
 * instead of from the record.
 */
#include "hxactiveuser.h"
#include "hxmasteruser_p.h"
#include "hxteacherkernel.h"

#include <hxwebservice.h>

class HxActiveUserPrivate : public HxMasterUserPrivate
{
public:
    using HxMasterUserPrivate::HxMasterUserPrivate;
};

HxActiveUser::HxActiveUser(HxTeacherKernel *parent)
    : HxMasterUser(*new HxActiveUserPrivate(this), parent)
{
}

HxActiveUser::~HxActiveUser() = default;

void HxActiveUser::loadFromJson(const QJsonObject &record)
{
    static const QHash<QString, UserRole> roles = {{QStringLiteral("assistant"), Assistant},
                                                   {QStringLiteral("host"), Compere},
                                                   {QStringLiteral("teacher"), Teacher},
                                                   {QStringLiteral("student"), Student}};
    // Lower-casing lets "Teacher" match "teacher". A word outside the table leaves the role as it
    // was.
    const QString role = record.value(QLatin1String("role")).toString().toLower();
    if (roles.contains(role))
        setUserRole(roles.value(role));
    setUserId(HxWebService::instance()->userid());
    // From here on, a field that is absent or not a JSON string is passed to its setter as an
    // empty string.
    setNickName(record.value(QLatin1String("nickname")).toString());
    setRoomId(record.value(QLatin1String("room_num")).toString());
    setCellphoneNumber(record.value(QLatin1String("phone")).toString());
}
