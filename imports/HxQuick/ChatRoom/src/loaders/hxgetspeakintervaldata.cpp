/*
 * Fetches the room's banned_time value and emits it as an int; a failed request or a reply without
 * the key emits nothing.
 */
#include "hxgetspeakintervaldata.h"

#include "hxpagewalk.h"

HxGetSpeakIntervalData::HxGetSpeakIntervalData(QObject *parent)
    : QObject(parent)
{
}

void HxGetSpeakIntervalData::slotQuerySpeakIntervalData()
{
    hxGetValue(this, QStringLiteral("api/v1/banned_time"), QStringLiteral("banned_time"),
               QStringLiteral("httpGet api/v1/banned_time failed:"),
               [this](const QJsonValue &value) { Q_EMIT signalSpeakIntervalData(value.toInt()); });
}
