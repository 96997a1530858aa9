#include "hxstudentlistviewdata.h"

HxStudentListViewData::HxStudentListViewData(QObject *parent)
    : QObject(parent)
{
}
