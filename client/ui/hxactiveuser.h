#pragma once

#include "hxmasteruser.h"

class HxActiveUserPrivate;
class HxTeacherKernel;

// The signed-in user, filled from the user record of the web API; its
// userId is the client id the kernel signed in with.
class HxActiveUser : public HxMasterUser
{
    Q_OBJECT

public:
    explicit HxActiveUser(HxTeacherKernel *parent);
    ~HxActiveUser() override;

    // "role" (a word), "nickname", "room_num", "phone".
    void loadFromJson(const QJsonObject &record) override;

private:
    Q_DECLARE_PRIVATE(HxActiveUser)
};
