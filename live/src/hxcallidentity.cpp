/*
 * Keeps the ids a call was opened with and tells by comparing them whether a later request
 * concerns the same call. Two helpers turn a session description into JSON for the library and
 * into a harmless length for the log.
 */
#include "hxcallidentity_p.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool differs(const QString &call, const QString &request)
{
    return !call.isEmpty() && !request.isEmpty() && call != request;
}

} // namespace

HxCallIdentity HxCallIdentity::of(const QVariantMap &request)
{
    // A missing key yields an empty string, which differs() treats as "not named" and so as no
    // conflict.
    return {request.value(QStringLiteral("rid")).toString(), request.value(QStringLiteral("tid")).toString(),
            request.value(QStringLiteral("fid")).toString()};
}

bool HxCallIdentity::admits(const QVariantMap &request, bool sender) const
{
    const HxCallIdentity other = of(request);
    if (differs(room, other.room) || differs(target, other.target))
        return false;
    return !sender || !differs(from, other.from);
}

QByteArray HxCallSignalling::remoteSdp(const QString &sdp, const QString &type)
{
    QJsonObject object;
    object.insert(QStringLiteral("sdp"), sdp);
    object.insert(QStringLiteral("type"), type);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString HxCallSignalling::logged(const QString &sdp)
{
    // Counts UTF-8 bytes, so a non-ASCII character counts more than once.
    return QStringLiteral("<%1 bytes>").arg(sdp.toUtf8().size());
}
