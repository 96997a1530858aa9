/*
 * Runs a call with one student: the signalling over MQTT, the call status in the kernel, the time
 * limit for connecting, and the traffic between the media SDK and the RTC server. Incoming call/
 * messages go to onCallMessage; rtcserver/ messages go to forwardRtc, which passes those of this
 * room on as SDK requests. The SDK's responses enter at slotSetCallSdkResponse and leave through
 * publishRtc, which holds them until the server's address is known. The kernel's callStatus and
 * callerID decide whether a message still belongs to the current call.
 */
#include "hxcallmessageinterface.h"

#include "hxchatkernel.h"
#include "hxchatlistener.h"
#include "hxjson.h"
#include "hxmqttservice.h"
#include "hxsendmessagemanager.h"
#include "hxsendstagemessages.h"
#include "hxstudentlistviewhandler.h"
#include "hxwebservice.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcCall, "Hx.ChatRoom.Call")

namespace {

// The time from the student's accept to the SDK's answer; after it slotTimeout ends the call.
const int connectTimeoutMs = 30000;
const QString connecting = QStringLiteral("call_connecting");
const QString connected = QStringLiteral("call_connected");

QString trace(const char *text, int pluses = 64)
{
    return QString::fromLatin1(text) + QString(pluses, QLatin1Char('+'));
}

// Any other status, such as call_refuse, call_hangup or call_disconnected, counts as no call under
// way.
bool callActive(const HxChatKernel *kernel)
{
    return kernel->callStatus() == connecting || kernel->callStatus() == connected;
}

// Asks the SDK to end its side of the call.
QVariantMap overRequest()
{
    return {{QStringLiteral("type"), QStringLiteral("over")}, {QStringLiteral("content"), QString()}};
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// "a.b.c.d" or "a.b.c.d:port" of the resolver setting.
QUrl resolverUrl(const QString &address, const QString &account, const QString &host)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The last colon splits off the port. Without one the index is -1, the whole text is the host
    // and the scheme's default port holds.
    const int colon = address.lastIndexOf(QLatin1Char(':'));
    url.setHost(colon < 0 ? address : address.left(colon));
    if (colon >= 0)
        url.setPort(address.mid(colon + 1).toInt());
    url.setPath(QLatin1Char('/') + account + QStringLiteral("/d"));
    // Encoded so that a character such as & in the host cannot start another query field.
    url.setQuery(QStringLiteral("host=") + QString::fromLatin1(QUrl::toPercentEncoding(host)));
    return url;
}

} // namespace

class HxCallMessageInterfacePrivate
{
public:
    // The server and resolver settings are read from the environment once, here; a later change
    // needs a new object.
    explicit HxCallMessageInterfacePrivate(HxCallMessageInterface *q)
        : q_ptr(q)
        , message(new HxSendCallMessage(q))
        , manager(new HxSendMessageManager(message))
        , listener(q,
                   {QStringLiteral("call/apply"), QStringLiteral("call/hands_down"),
                    QStringLiteral("call/accept"), QStringLiteral("call/refuse"), QStringLiteral("call/over"),
                    QStringLiteral("call/status"), QStringLiteral("rtcserver/join"),
                    QStringLiteral("rtcserver/answer"), QStringLiteral("rtcserver/pub"),
                    QStringLiteral("rtcserver/offer"), QStringLiteral("rtcserver/candidate"),
                    QStringLiteral("rtcserver/unpub")},
                   &HxCallMessageInterface::handleMessage)
        , connectTimer(new QTimer(q))
        , rtcServerHost(qEnvironmentVariable("HX_RTC_SERVER_HOST"))
        , resolverAddress(qEnvironmentVariable("HX_DNS_RESOLVER_ADDRESS"))
        , resolverAccount(qEnvironmentVariable("HX_DNS_RESOLVER_ACCOUNT"))
    {
    }
    ~HxCallMessageInterfacePrivate() { delete manager; }

    void startHttpDns();
    void httpDnsAnswered(QNetworkReply *reply);
    void lookUpSystem();
    void publishRtc(const QString &text);
    void flush();
    void forwardRtc(HxChatKernel *kernel, const QString &path, const QJsonObject &data);
    void onCallMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data);
    QJsonObject rtcMessage(HxChatKernel *kernel, const QString &type, const QString &content) const;

    HxCallMessageInterface *const q_ptr;
    HxSendCallMessage *message;
    HxSendMessageManager *manager;
    HxChatListener listener;
    QTimer *connectTimer;
    // Empty until a lookup succeeds, then the MQTT topic for the RTC messages.
    QString rtcServerAddress;
    const QString rtcServerHost;
    const QString resolverAddress;
    const QString resolverAccount;
    // True while either lookup is under way, so that publishRtc queues its message without
    // starting another one.
    bool resolving = false;
    // RTC messages waiting for the server's address, oldest first.
    QStringList pending;
};

// Called from the constructor, so the address can be there before the first RTC message. Without
// the settings nothing is asked, and the first message starts the system lookup instead.
void HxCallMessageInterfacePrivate::startHttpDns()
{
    if (resolverAddress.isEmpty() || rtcServerHost.isEmpty())
        return;
    QNetworkRequest request(resolverUrl(resolverAddress, resolverAccount, rtcServerHost));
    // Bounds the wait of queued messages: after five seconds without progress the reply finishes
    // with an error and the system lookup can take over.
    request.setTransferTimeout(5000);
    resolving = true;
    QNetworkReply *reply = HxWebService::instance()->manager()->get(request);
    QObject::connect(reply, &QNetworkReply::finished, q_ptr, [this, reply] { httpDnsAnswered(reply); });
}

void HxCallMessageInterfacePrivate::httpDnsAnswered(QNetworkReply *reply)
{
    // Not deleted at once, since this runs inside the reply's own finished signal.
    reply->deleteLater();
    // Cleared on failure too, or publishRtc would go on queueing without ever starting a lookup.
    resolving = false;
    const QJsonValue ips = hxParseJson(reply->readAll()).object().value(QLatin1String("ips"));
    const QJsonArray list = ips.toArray();
    // Only one literal address: the answer becomes an MQTT topic.
    const QHostAddress address(list.size() == 1 ? list.first().toString() : QString());
    // An empty list, a list of two, or a host name in place of an address all leave the address
    // null and count as a failure.
    if (reply->error() == QNetworkReply::NoError && !address.isNull()) {
        rtcServerAddress = address.toString();
        qCDebug(lcCall).noquote() << rtcServerAddress << trace("rtc_server");
        flush();
        return;
    }
    qCDebug(lcCall) << "no RTC server address from the HTTP-DNS resolver";
    // With nothing waiting the system lookup can stay off; the next publishRtc starts it.
    if (!pending.isEmpty())
        lookUpSystem();
}

void HxCallMessageInterfacePrivate::lookUpSystem()
{
    // Without a host no lookup can ever give an address, so the queue is emptied rather than left
    // to grow.
    if (rtcServerHost.isEmpty()) {
        qCDebug(lcCall) << "no RTC server host set:" << pending.size() << "RTC messages dropped";
        pending.clear();
        return;
    }
    resolving = true;
    // q_ptr is the context, so the callback does not run once the interface is gone.
    QHostInfo::lookupHost(rtcServerHost, q_ptr, [this](const QHostInfo &info) {
        resolving = false;
        if (!info.addresses().isEmpty()) {
            rtcServerAddress = info.addresses().first().toString();
            flush();
            return;
        }
        qCDebug(lcCall).noquote() << "no address for the RTC server" << rtcServerHost << ":" << pending.size()
                                  << "RTC messages dropped";
        // Only the waiting messages are lost: the address is still empty, so the next message
        // tries a new lookup.
        pending.clear();
    });
}

void HxCallMessageInterfacePrivate::publishRtc(const QString &text)
{
    if (rtcServerAddress.isEmpty()) {
        pending.append(text);
        if (!resolving)
            lookUpSystem();
        return;
    }
    HxMqttService *service = HxMqttService::instance();
    // Set before each publish, because the call signalling uses the same service with the
    // student's topic.
    service->setMessageTopic(rtcServerAddress);
    service->publish(text);
}

void HxCallMessageInterfacePrivate::flush()
{
    // publishRtc may append to pending, so the loop runs over a copy and the queue is emptied
    // first.
    const QStringList waiting = pending;
    pending.clear();
    for (const QString &text : waiting)
        publishRtc(text);
}

HxCallMessageInterface::HxCallMessageInterface(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxCallMessageInterfacePrivate(this))
{
    Q_D(HxCallMessageInterface);
    d->connectTimer->setSingleShot(true);
    connect(d->connectTimer, &QTimer::timeout, this, &HxCallMessageInterface::slotTimeout);
    d->startHttpDns();
}

HxCallMessageInterface::~HxCallMessageInterface()
{
    // The timer is a child of this object and outlives d_ptr, so it is stopped while the private
    // part still exists.
    d_func()->connectTimer->stop();
}

QStringList HxCallMessageInterface::paths() const
{
    return d_func()->listener.paths();
}

QString HxCallMessageInterface::rtcServerAddress() const
{
    return d_func()->rtcServerAddress;
}

bool HxCallMessageInterface::isConnectTimerActive() const
{
    return d_func()->connectTimer->isActive();
}

void HxCallMessageInterface::onMessage(const QString &path, const QJsonObject &data)
{
    d_func()->listener.onMessage(path, data);
}

void HxCallMessageInterface::handleMessage(HxChatKernel *kernel, const QString &path, const QJsonObject &data)
{
    Q_D(HxCallMessageInterface);
    if (path.contains(QLatin1String("rtcserver")))
        d->forwardRtc(kernel, path, data);
    else
        d->onCallMessage(kernel, path, data);
}

void HxCallMessageInterfacePrivate::onCallMessage(HxChatKernel *kernel, const QString &path,
                                                  const QJsonObject &data)
{
    const QString fid = data.value(QLatin1String("fid")).toString();
    HxStudentListViewHandler *students = kernel->studentListViewHandler();
    // Only the student called answers an invitation, and only while it is open.
    const bool fromCallee = kernel->callStatus() == connecting && fid == kernel->callerID();
    if (path == QLatin1String("call/status")) {
        manager->receive(path, data);
    } else if (path == QLatin1String("call/apply")) {
        // The student of the current call is marked as calling; an apply from another student, or
        // with no call under way, is a raised hand.
        if (fid == kernel->callerID() && callActive(kernel))
            students->slotChangeIsCallAtUserID(kernel->callerID(), 1);
        else
            students->slotChangeIsHandsupAtUserID(fid, 1);
    } else if (path == QLatin1String("call/hands_down")) {
        students->slotChangeIsHandsupAtUserID(fid, 0);
    } else if (path == QLatin1String("call/over")) {
        // An over from a student who is not in the call must not end it.
        if (callActive(kernel) && fid == kernel->callerID()) {
            q_ptr->slotSetCallOver();
            qCDebug(lcCall).noquote() << trace("call over  ");
        }
    } else if (path == QLatin1String("call/accept")) {
        if (!fromCallee)
            return;
        // The status stays call_connecting after the accept. The join opens the media side, and
        // the timer runs until the SDK's answer sets call_connected.
        q_ptr->slotSendMessage(QStringLiteral("join"), QString());
        connectTimer->start(connectTimeoutMs);
    } else if (path == QLatin1String("call/refuse")) {
        if (!fromCallee)
            return;
        connectTimer->stop();
        // From here on fromCallee is false, so a late accept from the same student is ignored.
        kernel->setCallStatus(QStringLiteral("call_refuse"));
    }
}

void HxCallMessageInterfacePrivate::forwardRtc(HxChatKernel *kernel, const QString &path,
                                               const QJsonObject &data)
{
    // The part after the slash: "rtcserver/pub" gives "pub".
    const QString type = path.section(QLatin1Char('/'), 1, 1);
    // Whoever publishes on the topic may send SDP: only this room's count.
    if (data.value(QLatin1String("rid")).toString() != kernel->roomID() || kernel->roomID().isEmpty()) {
        // A message without a rid reads as an empty string, which would match a room ID not yet
        // set; the isEmpty test drops that case too.
        qCDebug(lcCall).noquote() << "RTC message" << type << "of another room dropped";
        return;
    }
    QVariantMap request {{QStringLiteral("type"), type}, {QStringLiteral("rid"), kernel->roomID()}};
    // These two announce one participant's stream, so they must name the student of this call. The
    // other types pass without that check.
    const bool streamEvent = type == QLatin1String("pub") || type == QLatin1String("unpub");
    const QString fid = data.value(QLatin1String("fid")).toString();
    if (streamEvent && (!data.contains(QLatin1String("fid")) || fid != kernel->callerID()))
        return; // the stream belongs to somebody else
    if (type == QLatin1String("unpub")) {
        // The student's stream has ended, and with it the call. The unpub still goes on to the SDK
        // below.
        connectTimer->stop();
        q_ptr->slotSendMessage(0);
        kernel->setCallStatus(QStringLiteral("call_disconnected"));
        qCDebug(lcCall).noquote() << trace("call over from unpub");
    }
    // Only keys that are there are copied, so the SDK can tell a missing field from an empty one.
    for (const char *key : {"fid", "tid", "sdp"}) {
        if (data.contains(QLatin1String(key)))
            request.insert(QLatin1String(key), data.value(QLatin1String(key)).toString());
    }
    Q_EMIT q_ptr->signalSetCallSdkRequest(request);
}

void HxCallMessageInterface::slotSendMessage(int isCall)
{
    HxChatKernel *kernel = d_func()->manager->kernel();
    if (!kernel)
        return;
    // Holds for both values, the 1 of a connected call and the 0 of an ended one.
    if (kernel->activePusher() != kernel->userID()) {
        // The class must be started first; the host program tells the user.
        Q_EMIT kernel->callTip();
        return;
    }
    slotSendCallStatusMessage(isCall);
}

// Can be called directly, and then skips the activePusher test of slotSendMessage(int). Name and
// id come from the kernel, so the caller there must still be the student meant.
void HxCallMessageInterface::slotSendCallStatusMessage(int isCall)
{
    Q_D(HxCallMessageInterface);
    HxChatKernel *kernel = d->manager->kernel();
    if (!kernel)
        return;
    d->manager->setDestUserName(kernel->callerName());
    d->manager->setDestUserID(kernel->callerID());
    d->manager->setIsCall(isCall);
    d->manager->send();
}

// Signals the student over MQTT with a path such as "call/apply". For "over" it also ends the call
// on this side.
void HxCallMessageInterface::slotSendMessage(const QString &type)
{
    Q_D(HxCallMessageInterface);
    HxChatKernel *kernel = d->manager->kernel();
    if (!kernel)
        return;
    const QJsonObject data {{QStringLiteral("rid"), kernel->roomID()},
                            {QStringLiteral("fid"), kernel->userID()},
                            {QStringLiteral("tid"), kernel->callerID()}};
    const QString text
        = compact({{QStringLiteral("path"), QStringLiteral("call/") + type}, {QStringLiteral("data"), data}});
    qCDebug(lcCall).noquote() << "send call message:" << text << QString(40, QLatin1Char('='));
    HxMqttService *service = HxMqttService::instance();
    // The student's own topic in the room: caller 17 in room 5 is reached at "17_5".
    service->setMessageTopic(kernel->callerID() + QLatin1Char('_') + kernel->roomID());
    service->publish(text);
    // A new invitation starts without the last call's time limit.
    if (type == QLatin1String("apply"))
        d->connectTimer->stop();
    if (type != QLatin1String("over"))
        return;
    Q_EMIT signalSetCallSdkRequest(overRequest());
    qCDebug(lcCall).noquote() << trace("call over ");
    // The form with two arguments goes to the RTC server, the one with an int through the message
    // manager. Neither changes callStatus here.
    slotSendMessage(QStringLiteral("logout"), QString());
    slotSendMessage(0);
    d->connectTimer->stop();
}

// Ends the call after the student's over: the SDK is told to stop, the RTC server gets a logout,
// and 0 is sent as the call state.
void HxCallMessageInterface::slotSetCallOver()
{
    Q_D(HxCallMessageInterface);
    HxChatKernel *kernel = d->manager->kernel();
    if (!kernel)
        return;
    d->connectTimer->stop();
    Q_EMIT signalSetCallSdkRequest(overRequest());
    slotSendMessage(QStringLiteral("logout"), QString());
    slotSendMessage(0);
    kernel->setCallStatus(QStringLiteral("call_hangup"));
}

QJsonObject HxCallMessageInterfacePrivate::rtcMessage(HxChatKernel *kernel, const QString &type,
                                                      const QString &content) const
{
    // The pull side addresses the caller, the push side the teacher's own id.
    static const QStringList pullTypes {QStringLiteral("sub"), QStringLiteral("answer"),
                                        QStringLiteral("candidateFromPull")};
    // candidateFromPull and candidateFromPush both leave as rtcserver/candidate. Only the tid
    // tells them apart: the caller's id for pull, the user's own for push.
    const bool candidate = type.startsWith(QLatin1String("candidate"));
    QJsonObject object {
        {QStringLiteral("path"),
         QStringLiteral("rtcserver/") + (candidate ? QStringLiteral("candidate") : type)},
        {QStringLiteral("rid"), kernel->roomID()},
        {QStringLiteral("fid"), kernel->userID()},
        {QStringLiteral("tid"), pullTypes.contains(type) ? kernel->callerID() : kernel->userID()}};
    if (type == QLatin1String("sub"))
        object.insert(QStringLiteral("clientID"), kernel->userID());
    // These three carry no media description, so the content is not read.
    if (type == QLatin1String("sub") || type == QLatin1String("join") || type == QLatin1String("logout"))
        return object;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    // Content that is not a JSON object leaves the message with its path and ids alone.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return object;
    const QJsonObject fields = document.object();
    for (const char *key : {"sdp", "candidate", "sdpMid", "sdpMLineIndex"}) {
        if (fields.contains(QLatin1String(key)))
            object.insert(QLatin1String(key), fields.value(QLatin1String(key)).toString());
    }
    return object;
}

void HxCallMessageInterface::slotSendMessage(const QString &type, const QString &content)
{
    Q_D(HxCallMessageInterface);
    HxChatKernel *kernel = d->manager->kernel();
    if (!kernel)
        return;
    static const QStringList known {
        QStringLiteral("sub"),   QStringLiteral("answer"), QStringLiteral("candidateFromPull"),
        QStringLiteral("join"),  QStringLiteral("offer"),  QStringLiteral("candidateFromPush"),
        QStringLiteral("logout")};
    // The SDK reports that one of its sides has ended. This is handled here and not published;
    // with the call already over it is ignored, so one call is not ended twice by the pull and the
    // push side.
    if (type == QLatin1String("overFromPull") || type == QLatin1String("overFromPush")) {
        if (!callActive(kernel))
            return;
        qCDebug(lcCall).noquote() << trace("call over from pull or push");
        d->connectTimer->stop();
        Q_EMIT signalSetCallSdkRequest(overRequest());
        kernel->setCallStatus(QStringLiteral("call_disconnected"));
        slotSendMessage(0);
        return;
    }
    // The type becomes part of the published path, so only listed ones go out.
    if (!known.contains(type)) {
        qCDebug(lcCall).noquote() << "media response of no known type ignored:" << type;
        return;
    }
    // The SDK's answer to the student's stream is the moment the call counts as connected, which
    // ends the time limit. The answer itself is still published below.
    if (type == QLatin1String("answer")) {
        kernel->setCallStatus(QStringLiteral("call_connected"));
        qCDebug(lcCall).noquote() << trace("call connected ");
        slotSendMessage(1);
        d->connectTimer->stop();
    }
    d->publishRtc(compact(d->rtcMessage(kernel, type, content)));
}

void HxCallMessageInterface::slotSetCallSdkResponse(const QVariantMap &response)
{
    // A response without a type reads as an empty string, which is no known type and is ignored.
    slotSendMessage(response.value(QStringLiteral("type")).toString(),
                    response.value(QStringLiteral("content")).toString());
}

// Runs when no answer came within the time limit after the accept. The timer is single-shot, so it
// needs no stop here.
void HxCallMessageInterface::slotTimeout()
{
    Q_D(HxCallMessageInterface);
    HxChatKernel *kernel = d->manager->kernel();
    if (!kernel)
        return;
    Q_EMIT signalSetCallSdkRequest(overRequest());
    kernel->setCallStatus(QStringLiteral("call_disconnected"));
    slotSendMessage(0);
    qCDebug(lcCall).noquote() << trace("30 seconds call connection timeout", 38);
}
