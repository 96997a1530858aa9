#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// Who a call to the stage is with, as the request that opened it says: its
// room ("rid"), its target ("tid") and its sender ("fid"). Later requests
// may end or change the call only when they do not name another one; a key
// that either side lacks is not compared (the local "over" names nothing).
struct HxCallIdentity
{
    static HxCallIdentity of(const QVariantMap &request);

    // False when the request names another room or target than the call, or,
    // with `sender`, another sender.
    bool admits(const QVariantMap &request, bool sender) const;

    QString room;
    QString target;
    QString from;
};

namespace HxCallSignalling {

// The remote SDP as the publish/subscribe library takes it: the compact JSON
// {"sdp": ..., "type": ...}, zero-terminated.
QByteArray remoteSdp(const QString &sdp, const QString &type);

// SDPs carry ICE passwords and DTLS fingerprints: the log shows their length
// only.
QString logged(const QString &sdp);

} // namespace HxCallSignalling
