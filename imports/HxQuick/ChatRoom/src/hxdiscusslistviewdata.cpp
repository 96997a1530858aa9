/*
 * Builds an object with no state beyond its QObject parent.
 */
#include "hxdiscusslistviewdata.h"

HxDiscussListViewData::HxDiscussListViewData(QObject *parent)
    : QObject(parent)
{
}
