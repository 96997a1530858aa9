#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkReply>

// The reply rules every player back-end shares: a body is usable when it is
// a JSON object whose "code" reads 0 (a missing or non-numeric "code" reads
// 0 too); members are read as JSON strings unless said otherwise.
namespace HxPlayerReply {

// Schedules the reply for deletion and returns its body as an object;
// `usable` tells whether it passed the rules above.
inline QJsonObject take(QNetworkReply *reply, bool *usable)
{
    *usable = false;
    if (!reply)
        return QJsonObject();
    reply->deleteLater();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (!document.isObject())
        return QJsonObject();
    const QJsonObject object = document.object();
    *usable = object.value(QLatin1String("code")).toInt() == 0;
    return object;
}

inline QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace HxPlayerReply
