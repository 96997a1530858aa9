/*
 * Stores a contact's fields and their starting values; the virtual destructor lets HxMasterUser
 * delete an extended private object through this type.
 */
#pragma once

#include "hxmasteruser.h"

class HxMasterUserPrivate
{
public:
    explicit HxMasterUserPrivate(HxMasterUser *owner)
        : owner(owner)
    {
    }
    virtual ~HxMasterUserPrivate() = default;

    HxMasterUser *owner;
    HxMasterUser::UserRole userRole = HxMasterUser::Compere;
    HxMasterUser::ContactDataType dataType = HxMasterUser::DataType_Base;
    QString sequenceId;
    QString userId;
    QString nickName;
    QString cellphoneNumber;
    QString roomId;
};
