/*
 * Asks the web API for is_banned and passes it on through signalBanAllData; a value that is not a
 * number goes out as 0.
 */
#include "hxgetbanalldata.h"

#include "hxpagewalk.h"

HxGetBanAllData::HxGetBanAllData(QObject *parent)
    : QObject(parent)
{
}

void HxGetBanAllData::slotQueryBanAllData()
{
    hxGetValue(this, QStringLiteral("api/v1/banned_status"), QStringLiteral("is_banned"),
               QStringLiteral("httpGet api/v1/banned_status failed:"),
               [this](const QJsonValue &value) { Q_EMIT signalBanAllData(value.toInt()); });
}
