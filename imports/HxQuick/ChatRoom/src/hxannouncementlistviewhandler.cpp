/*
 * Sets up a handler that holds nothing but its parent.
 */
#include "hxannouncementlistviewhandler.h"

HxAnnouncementListViewHandler::HxAnnouncementListViewHandler(QObject *parent)
    : QObject(parent)
{
}
