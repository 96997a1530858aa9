/*
 * Passes the parent to QObject, which then owns this object.
 */
#include "hxanswerlistviewdata.h"

HxAnswerListViewData::HxAnswerListViewData(QObject *parent)
    : QObject(parent)
{
}
