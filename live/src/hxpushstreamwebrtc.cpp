/*
 * Publishes the stream's pictures over WebRTC, driven by call requests rather than by start and
 * stop. A join creates and starts a role; the library then reports its offer and candidates, which
 * go out as callResponseChanged for the signalling side. The answer supplies the remote
 * description and opens the way for pictures, and an unpub, an over or a failed connection ends
 * the call. The role's handle and the answered flag are atomic because the library's threads use
 * them too; a handle of 0 means that there is no role.
 */
#include "hxpushstreamwebrtc.h"
#include "hxpushstreamwebrtc_p.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPushStreamWebRtc, "Hx.PushStreamWebRtc")

namespace {

const char *const marker = "++++++++++++++++++++++++++++++++++++++++++";
// The publisher's role configuration. Its offer goes out at once, with the
// candidates found so far, the others following one by one: waiting for the
// whole gathering held every call up by about 0.2 s.
const char *const publisherConfig = "{\"video_device_name\":\"9527\",\"early_offer\":true}";

QVariantMap response(const QString &type, const QString &content)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("content"), content}};
}

} // namespace

HxPushStreamWebRtcPrivate::HxPushStreamWebRtcPrivate() = default;
HxPushStreamWebRtcPrivate::~HxPushStreamWebRtcPrivate() = default;

void HxPushStreamWebRtcPrivate::createPublish()
{
    // The object registers itself as the observer, so it has to outlive the role; the stream's
    // destructor sees to that.
    handle.storeRelease(CreateRoleHandle(publisherConfig, this, 0));
}

void HxPushStreamWebRtcPrivate::startPublish()
{
    // Read once into a local, here and in the methods below, so that the check and the call use
    // the same role.
    if (const int role = handle.loadAcquire())
        StartPublish(role);
}

void HxPushStreamWebRtcPrivate::stopPublish()
{
    if (const int role = handle.loadAcquire()) {
        StopPublish(role);
        qCDebug(lcPushStreamWebRtc, "stop pulish webrtc stream");
    }
}

void HxPushStreamWebRtcPrivate::destroyPublish()
{
    // Swapped first: a report that comes in meanwhile no longer matches.
    if (const int role = handle.fetchAndStoreOrdered(0)) {
        DestroyRoleHandle(role, 0);
        qCDebug(lcPushStreamWebRtc, "destroy pulish webrtc stream");
    }
}

void HxPushStreamWebRtcPrivate::setRemoteSdp(char *json)
{
    if (const int role = handle.loadAcquire())
        SetRemoteSdp(role, json);
}

void HxPushStreamWebRtcPrivate::inputVideoData(const uchar *data, int width, int height, int fps)
{
    if (const int role = handle.loadAcquire())
        InputVideoData(role, reinterpret_cast<const char *>(data), width, height, fps);
}

void HxPushStreamWebRtcPrivate::endCall()
{
    // Cleared first, so that presentVideoEvent() stops feeding pictures before the role is taken
    // down.
    answered.storeRelease(0);
    stopPublish();
    destroyPublish();
}

void HxPushStreamWebRtcPrivate::OnChannelEvent(int reported, int event, const char *text)
{
    Q_Q(HxPushStreamWebRtc);
    const QString content = QString::fromUtf8(text ? text : "");
    qCDebug(lcPushStreamWebRtc) << "OnChannelEvent" << event
                                << (event == ChannelObserver::LocalSdp ? HxCallSignalling::logged(content)
                                                                       : content);
    // Zero is refused on its own, as it would otherwise match the empty handle when there is no
    // role. Reports of an earlier role are dropped too.
    if (reported == 0 || reported != handle.loadAcquire())
        return;
    switch (event) {
    case ChannelObserver::LocalSdp:
        // Emitted on the library's thread: a directly connected slot runs there, while an
        // automatic connection to an object of another thread is queued.
        Q_EMIT q->callResponseChanged(response(QStringLiteral("offer"), content));
        qCDebug(lcPushStreamWebRtc, "send offer to MQTT server%ssdp:%s", marker,
                qPrintable(HxCallSignalling::logged(content)));
        break;
    case ChannelObserver::LocalCandidate:
        Q_EMIT q->callResponseChanged(response(QStringLiteral("candidateFromPush"), content));
        qCDebug(lcPushStreamWebRtc, "send candidate to MQTT server from pushstream%s", marker);
        break;
    case ChannelObserver::ConnectionFailed:
        qCDebug(lcPushStreamWebRtc) << "webrtc connection failed:" << content;
        // Ended before the signal, so that a receiver already finds no role.
        endCall();
        Q_EMIT q->callResponseChanged(response(QStringLiteral("overFromPush"), QString()));
        break;
    default:
        break;
    }
}

HxPushStreamWebRtc::HxPushStreamWebRtc(QObject *parent)
    : HxLiveStream(*new HxPushStreamWebRtcPrivate, parent)
{
}

HxPushStreamWebRtc::~HxPushStreamWebRtc()
{
    Q_D(HxPushStreamWebRtc);
    // The library must be done with the observer before it goes.
    d->stopPublish();
    d->destroyPublish();
}

void HxPushStreamWebRtc::setCallRequest(QVariantMap request)
{
    Q_D(HxPushStreamWebRtc);
    const QString type = request.value(QStringLiteral("type")).toString();
    const bool inCall = d->handle.loadAcquire() != 0;
    const bool known = type == QLatin1String("join") || type == QLatin1String("answer")
        || type == QLatin1String("unpub") || type == QLatin1String("over");
    if (!known)
        return;
    // Requests of another room or target never end or take over the call.
    if (inCall && !d->call.admits(request, false)) {
        qCWarning(lcPushStreamWebRtc, "ignored %s of another call", qPrintable(type));
        return;
    }
    if (type == QLatin1String("join")) {
        // The same call joined again: its first role goes before the next one.
        d->endCall();
        d->call = HxCallIdentity::of(request);
        d->createPublish();
        d->startPublish();
        qCDebug(lcPushStreamWebRtc, "receive join from MQTT server%s", marker);
    } else if (type == QLatin1String("answer")) {
        const QString sdp = request.value(QStringLiteral("sdp")).toString();
        // A local, non-const array, because setRemoteSdp() takes a writable pointer; it lives
        // until the call returns.
        QByteArray json = HxCallSignalling::remoteSdp(sdp, QStringLiteral("answer"));
        d->setRemoteSdp(json.data());
        // Set after the description has been passed on, so no picture reaches the role before
        // that.
        d->answered.storeRelease(1);
        qCDebug(lcPushStreamWebRtc, "receive answer from MQTT server%ssdp:%s", marker,
                qPrintable(HxCallSignalling::logged(sdp)));
    } else if (type == QLatin1String("unpub")) {
        // Used for the log alone; whether the request fits the call was settled above.
        const QString from = request.value(QStringLiteral("fid")).toString();
        d->endCall();
        qCDebug(lcPushStreamWebRtc, "receive unpub from MQTT server%sfid:%s", marker, qPrintable(from));
    } else {
        d->endCall();
    }
}

void HxPushStreamWebRtc::presentVideoEvent(HxMediaSource *source, qint64 pts, const char *data, int size)
{
    Q_UNUSED(source)
    Q_UNUSED(pts)
    Q_D(HxPushStreamWebRtc);
    const QSize picture = resolution();
    const int width = picture.width();
    const int height = picture.height();
    // Pictures pass only in an answered call with a known frame rate and a matching size: 640x360
    // needs 230,400 * 3 / 2 = 345,600 bytes.
    if (width <= 0 || height <= 0 || size != width * height * 3 / 2 || !d->answered.loadAcquire() || !data
        || fps() == 0 || !d->handle.loadAcquire())
        return;
    d->inputVideoData(reinterpret_cast<const uchar *>(data), width, height, fps());
}

bool HxPushStreamWebRtc::_q_start()
{
    // Nothing to set up: the role comes with a join, and stopping likewise leaves a call in
    // progress alone.
    return true;
}

void HxPushStreamWebRtc::_q_stop() { }

void HxPushStreamWebRtc::mediaEvent(int code)
{
    // The base class is not called either; failures of the connection arrive through
    // OnChannelEvent() instead.
    Q_UNUSED(code)
}
