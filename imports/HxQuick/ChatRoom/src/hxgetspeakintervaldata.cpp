/*
 * Hands the parent to QObject; construction sends no request.
 */
#include "hxgetspeakintervaldata.h"

HxGetSpeakIntervalData::HxGetSpeakIntervalData(QObject *parent)
    : QObject(parent)
{
}
