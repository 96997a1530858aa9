/*
 * Builds a bare QObject that carries only its parent link.
 */
#include "hxteacherlistviewdata.h"

HxTeacherListViewData::HxTeacherListViewData(QObject *parent)
    : QObject(parent)
{
}
