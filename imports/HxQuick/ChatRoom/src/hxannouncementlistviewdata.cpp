/*
 * Builds an object with no state beyond its QObject parent.
 */
#include "hxannouncementlistviewdata.h"

HxAnnouncementListViewData::HxAnnouncementListViewData(QObject *parent)
    : QObject(parent)
{
}
