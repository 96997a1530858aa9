#pragma once

#include "hxtesthttprequest.h"
#include "hxtesthttpresponse.h"

#include <QByteArrayList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

// A bucket of the object storage as the storage service keeps it, behind an
// HxTestHttpServer reached as a proxy: it answers the requests for its own
// host ("<bucket>.<endpoint>", and any other host named at construction),
// checks each signature the way the service does and rejects a wrong one
// with 403. PUT stores the body (checked against Content-MD5), HEAD and GET
// answer what is stored; other hosts get 200 "public <path>".
//
// handle() runs on the server thread; every member may be called from any
// thread.
class HxTestOssBucket
{
public:
    HxTestOssBucket(const QString &bucket, const QString &endpoint, const QString &accessId,
                    const QString &secret, const QByteArrayList &otherHosts = {});

    HxTestHttpResponse handle(const HxTestHttpRequest &request);
    QByteArray expectedSignature(const HxTestHttpRequest &request) const;

    void put(const QString &name, const QByteArray &data);
    qint64 size(const QString &name) const;
    QByteArray object(const QString &name) const;
    bool contains(const QString &name) const;
    QStringList names() const;

private:
    const QString m_bucket;
    const QString m_endpoint;
    const QString m_accessId;
    const QString m_secret;
    const QByteArrayList m_otherHosts;
    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_objects;
    QMap<QString, qint64> m_sizes;
};
