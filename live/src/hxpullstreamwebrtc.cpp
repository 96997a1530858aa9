/*
 * Receives one WebRTC call and passes its sound to the attached sinks. Requests come in through
 * setCallRequest(): "pub" makes and starts a subscriber role, "offer" gives it the remote SDP, and
 * "unpub" or "over" ends the call. The library reports back through the On... methods, and what
 * the other side must know leaves by callResponseChanged(). The atomic role handle links the two
 * directions: it is 0 without a call, and reports for any other role are ignored.
 */
#include "hxpullstreamwebrtc.h"
#include "hxpullstreamwebrtc_p.h"

#include <mediasdk.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPullStreamWebRtc, "Hx.PullStreamWebRtc")

namespace {

const char *const marker = "++++++++++++++++++++++++++++++++++++++++++";

QVariantMap response(const QString &type, const QString &content)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("content"), content}};
}

} // namespace

HxPullStreamWebRtcPrivate::HxPullStreamWebRtcPrivate() = default;
HxPullStreamWebRtcPrivate::~HxPullStreamWebRtcPrivate() = default;

void HxPullStreamWebRtcPrivate::createSubscribe()
{
    // The role must be stored before startSubscribe() runs, because reports that do not match the
    // handle are dropped.
    handle.storeRelease(CreateRoleHandle("", this, 1));
}

void HxPullStreamWebRtcPrivate::startSubscribe()
{
    if (const int role = handle.loadAcquire())
        StartSubscribe(role);
}

void HxPullStreamWebRtcPrivate::stopSubscribe()
{
    if (const int role = handle.loadAcquire()) {
        StopSubscribe(role);
        qCDebug(lcPullStreamWebRtc, "stop subscrube webrtc stream");
    }
}

void HxPullStreamWebRtcPrivate::destroySubscribe()
{
    // Swapped first: a report that comes in meanwhile no longer matches.
    if (const int role = handle.fetchAndStoreOrdered(0)) {
        DestroyRoleHandle(role, 1);
        qCDebug(lcPullStreamWebRtc, "destroy subscrube webrtc stream");
    }
}

void HxPullStreamWebRtcPrivate::setRemoteSdp(char *json)
{
    if (const int role = handle.loadAcquire())
        SetRemoteSdp(role, json);
}

// Stopping comes first, since destroying clears the handle that stopping needs. Without a role
// both steps do nothing, so this may be called at any time.
void HxPullStreamWebRtcPrivate::endCall()
{
    stopSubscribe();
    destroySubscribe();
}

void HxPullStreamWebRtcPrivate::OnChannelEvent(int reported, int event, const char *text)
{
    Q_Q(HxPullStreamWebRtc);
    const QString content = QString::fromUtf8(text ? text : "");
    qCDebug(lcPullStreamWebRtc) << "OnChannelEvent" << event
                                << (event == ChannelObserver::LocalSdp ? HxCallSignalling::logged(content)
                                                                       : content);
    // A role that was destroyed or replaced no longer matches. Zero is tested on its own, because
    // without a call the handle is 0 as well and would match.
    if (reported == 0 || reported != handle.loadAcquire())
        return;
    switch (event) {
    case ChannelObserver::LocalSdp:
        Q_EMIT q->callResponseChanged(response(QStringLiteral("answer"), content));
        qCDebug(lcPullStreamWebRtc, "send answer to MQTT server%ssdp:%s", marker,
                qPrintable(HxCallSignalling::logged(content)));
        break;
    case ChannelObserver::LocalCandidate:
        Q_EMIT q->callResponseChanged(response(QStringLiteral("candidateFromPull"), content));
        qCDebug(lcPullStreamWebRtc, "send candidate to MQTT server from pullstream%s", marker);
        break;
    case ChannelObserver::ConnectionFailed:
        qCDebug(lcPullStreamWebRtc) << "webrtc connection failed:" << content;
        // The role is gone before the signal is emitted, so a new "pub" made in response finds no
        // call in progress.
        endCall();
        Q_EMIT q->callResponseChanged(response(QStringLiteral("overFromPull"), QString()));
        break;
    default:
        break;
    }
}

void HxPullStreamWebRtcPrivate::OnChannelAudioFrame(int reported, const void *data, int, int, unsigned,
                                                    unsigned frames, bool)
{
    Q_Q(HxPullStreamWebRtc);
    if (reported == 0 || reported != handle.loadAcquire() || !data || frames == 0)
        return;
    // The sound is stamped with the SDK's clock on arrival. For the size, 480 frames make 480 * 4
    // = 1920 bytes.
    long long clock = 0;
    HX_GetCurrentTime(clock);
    // Stereo 16-bit: four bytes a frame.
    q->presentAudioFrame(clock, static_cast<const char *>(data), int(frames) * 4);
}

HxPullStreamWebRtc::HxPullStreamWebRtc(QObject *parent)
    : HxMediaSource(*new HxPullStreamWebRtcPrivate, parent)
{
}

HxPullStreamWebRtc::~HxPullStreamWebRtc()
{
    Q_D(HxPullStreamWebRtc);
    // The library must be done with the observer before it goes.
    d->endCall();
}

// Keeps the sound of a call apart from the capture channel that the base class gives.
HxMediaSource::MixerChannel HxPullStreamWebRtc::mixerChannel() const
{
    return WebRtcChannel;
}

void HxPullStreamWebRtc::setCallRequest(QVariantMap request)
{
    Q_D(HxPullStreamWebRtc);
    const QString type = request.value(QStringLiteral("type")).toString();
    const bool known = type == QLatin1String("pub") || type == QLatin1String("offer")
        || type == QLatin1String("unpub") || type == QLatin1String("over");
    if (!known)
        return;
    // Requests of another room or target never end or take over the call,
    // nor does the "pub" or "unpub" of another publisher.
    const bool bySender = type == QLatin1String("pub") || type == QLatin1String("unpub");
    // Without a role there is no call to protect and every known type passes: "pub" starts a call,
    // while the others find the handle 0 and leave it so.
    if (d->handle.loadAcquire() != 0 && !d->call.admits(request, bySender)) {
        qCWarning(lcPullStreamWebRtc, "ignored %s of another call", qPrintable(type));
        return;
    }
    if (type == QLatin1String("pub")) {
        // The same publisher again: its first role goes before the next one.
        d->endCall();
        // Kept for the whole call, as later requests are checked against it.
        d->call = HxCallIdentity::of(request);
        d->createSubscribe();
        d->startSubscribe();
        qCDebug(lcPullStreamWebRtc, "receive pub from MQTT server%s", marker);
        // Sent only once the role has been created and started, so that an offer sent in reply
        // finds a role to take it.
        Q_EMIT callResponseChanged(response(QStringLiteral("sub"), QString()));
        qCDebug(lcPullStreamWebRtc, "send sub to MQTT server%s", marker);
    } else if (type == QLatin1String("offer")) {
        const QString sdp = request.value(QStringLiteral("sdp")).toString();
        // Not const, because the SDP is passed on as a plain char pointer.
        QByteArray json = HxCallSignalling::remoteSdp(sdp, QStringLiteral("offer"));
        d->setRemoteSdp(json.data());
        qCDebug(lcPullStreamWebRtc, "receive offer from MQTT server%ssdp:%s", marker,
                qPrintable(HxCallSignalling::logged(sdp)));
    } else if (type == QLatin1String("unpub")) {
        const QString from = request.value(QStringLiteral("fid")).toString();
        // The publisher has gone; the role is destroyed, and the next "pub" makes a new one.
        d->endCall();
        qCDebug(lcPullStreamWebRtc, "receive unpub from MQTT server%sfid:%s", marker, qPrintable(from));
    } else {
        d->endCall();
    }
}

// Nothing to start here: the role comes and goes with the call requests, not with the active flag.
bool HxPullStreamWebRtc::_q_start()
{
    return true;
}

// Deactivating leaves a running call alone. It ends by request, by a failed connection or with
// this object.
void HxPullStreamWebRtc::_q_stop() { }
