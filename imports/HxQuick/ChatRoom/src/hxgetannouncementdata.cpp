/*
 * Builds an object that has only its parent and starts nothing.
 */
#include "hxgetannouncementdata.h"

HxGetAnnouncementData::HxGetAnnouncementData(QObject *parent)
    : QObject(parent)
{
}
