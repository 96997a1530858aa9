#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

// One request as HxTestHttpServer received it, complete with its body.
class HxTestHttpRequest
{
public:
    // Case-insensitive, as HTTP header names are; the first value if the
    // header came more than once.
    QByteArray header(const QByteArray &name) const;
    QList<QByteArray> headerValues(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // Path and query as a relative URL ("/a%20b?x=1").
    QUrl url() const;

    QByteArray method;
    // Percent-decoded path without the query: "/files/a b.txt".
    QString path;
    // The path exactly as sent, still percent-encoded: "/files/a%20b.txt".
    QByteArray rawPath;
    // The query exactly as sent, without '?': what request signatures cover.
    QString rawQuery;
    // The same query, parsed. Note that QUrlQuery leaves '+' alone; use
    // queryItemValue(key, QUrl::FullyDecoded) for decoded values.
    QUrlQuery query;
    QByteArray httpVersion;
    // In the order they came, names as sent.
    QList<QPair<QByteArray, QByteArray>> headers;
    // The whole body, unless it is longer than the server's body limit
    // (HxTestHttpServer::setBodyLimit()): then it is not kept at all, and
    // only its size and digest tell what came.
    QByteArray body;
    qint64 bodySize = 0;
    // The raw 16-byte MD5 digest of the whole body, kept or not.
    QByteArray bodyMd5;
    // When the request was complete: wall clock, and monotonic milliseconds
    // since the server was created (for intervals such as retry back-off).
    QDateTime receivedAt;
    qint64 receivedMs = 0;
    // Requests with the same id came over the same TCP connection.
    quint64 connectionId = 0;
};

Q_DECLARE_METATYPE(HxTestHttpRequest)
