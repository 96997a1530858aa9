/*
 * Builds an object that has only its parent and starts nothing.
 */
#include "hxgetbasetime.h"

HxGetBaseTime::HxGetBaseTime(QObject *parent)
    : QObject(parent)
{
}
