/*
 * Keeps three texts about the active pusher in a private object and reports each change by a
 * signal of its own. One macro generates the three getter and setter pairs.
 */
#include "hxactivepusherinfo.h"

// Field names must match the getter names, because the macro below builds its accesses from them.
class HxActivePusherInfoPrivate
{
public:
    QString userName;
    QString userID;
    QString userType;
};

HxActivePusherInfo::HxActivePusherInfo(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxActivePusherInfoPrivate)
{
}

// Placed after the private class, which must be complete where QScopedPointer deletes it.
HxActivePusherInfo::~HxActivePusherInfo() = default;

// The value is stored before the signal goes out, so a slot reads the new text. Setting "7" twice
// emits once.
#define HX_PUSHER_PROPERTY(getter, setter)                                                                   \
    QString HxActivePusherInfo::getter() const                                                               \
    {                                                                                                        \
        return d_func()->getter;                                                                             \
    }                                                                                                        \
    void HxActivePusherInfo::setter(const QString &value)                                                    \
    {                                                                                                        \
        Q_D(HxActivePusherInfo);                                                                             \
        if (d->getter == value)                                                                              \
            return;                                                                                          \
        d->getter = value;                                                                                   \
        Q_EMIT getter##Changed();                                                                            \
    }

// The fields change one at a time, so between two setter calls a listener can see the new name
// beside the old id.
HX_PUSHER_PROPERTY(userName, setUserName)
HX_PUSHER_PROPERTY(userID, setUserID)
HX_PUSHER_PROPERTY(userType, setUserType)
#undef HX_PUSHER_PROPERTY
