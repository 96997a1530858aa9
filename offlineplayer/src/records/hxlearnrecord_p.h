#pragma once

#include "hxplayerconfig.h"
#include "hxwebapi.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// The learning record's shared parts: the body it travels in, and the
// chapter id ("cid") taken from a lesson's place key.
namespace HxLearnRecord {

inline QJsonObject body(const QJsonObject &record)
{
    return {{QStringLiteral("device_source"), QStringLiteral("101")},
            {QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8")},
            {QStringLiteral("local_records"), QJsonArray {record}}};
}

// The third "_"-separated part of a parent id with more than two, else the
// whole id.
inline QString cid(const QString &parentId)
{
    const QStringList parts = parentId.split(QLatin1Char('_'));
    return parts.size() > 2 ? parts.at(2) : parentId;
}

inline QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

inline const char *path()
{
    return "api/v1/course/learn/save";
}

// Posts one record to the learning-record service; `receiver` answers with
// its onUploadRecordFinished() and onUploadRecordError() slots. Null (nothing
// sent) without a ticket.
inline QNetworkReply *send(const QJsonObject &record, QObject *receiver)
{
    HxWebApi *api = HxWebApi::instance();
    if (!api)
        return nullptr;
    return api->post(QNetworkRequest(HxPlayerConfig::learnRecordUrl(QLatin1String(path()))), body(record),
                     receiver, SLOT(onUploadRecordFinished()), SLOT(onUploadRecordError()));
}

} // namespace HxLearnRecord
