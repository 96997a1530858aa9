/*
 * Hands the parent to QObject; construction sends no request.
 */
#include "hxgetbanalldata.h"

HxGetBanAllData::HxGetBanAllData(QObject *parent)
    : QObject(parent)
{
}
