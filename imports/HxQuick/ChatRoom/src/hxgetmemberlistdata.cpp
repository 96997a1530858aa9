/*
 * Hands the parent to QObject; construction sends no request.
 */
#include "hxgetmemberlistdata.h"

HxGetMemberListData::HxGetMemberListData(QObject *parent)
    : QObject(parent)
{
}
