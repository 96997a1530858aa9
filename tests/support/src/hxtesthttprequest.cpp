/*
 * Looks up the headers of a received request without regard to case and rebuilds its URL from the
 * raw path and query.
 */
#include "hxtesthttprequest.h"

QByteArray HxTestHttpRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    // An absent header and one with an empty value both give empty bytes; hasHeader() tells them
    // apart.
    return QByteArray();
}

QList<QByteArray> HxTestHttpRequest::headerValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(header.second);
    }
    return values;
}

bool HxTestHttpRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QUrl HxTestHttpRequest::url() const
{
    // Path "/a" with query "x=1" gives "/a?x=1", a URL without scheme or host.
    QByteArray encoded = rawPath;
    if (!rawQuery.isEmpty())
        encoded += '?' + rawQuery.toLatin1();
    return QUrl::fromEncoded(encoded);
}
