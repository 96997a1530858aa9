/*
 * Carries one voice call from the invitation to the hang-up, with real WebRTC streams on both
 * sides and every message going over the broker. The teacher's kernel invites the student; once
 * the student's push makes an offer, RtcServer passes pub, sub, offer and answer between the two
 * until sound flows both ways. Both directions meet in RtcServer, which keeps the student's offer
 * until the teacher subscribes. The name resolver is a local HTTP server whose address and account
 * go into the environment before the kernel is created.
 */
#include "chatboardfixture.h"
#include <conmictoneplayer.h>
#include "hxcallmessageinterface.h"
#include <hxlivetestsinks.h>
#include "hxstudentlistviewhandler.h"
#include "hxtesthttprequest.h"
#include "hxtesthttpresponse.h"

#include <hxpullstreamwebrtc.h>
#include <hxpushstreamwebrtc.h>

#include <QElapsedTimer>
#include <QGuiApplication>

namespace {

// Address and topic at once: the resolver route in initTestCase answers with it, and RtcServer
// takes only messages published on it. Change one side alone and the teacher's signalling is never
// seen.
const QString rtcTopic = QStringLiteral("127.0.0.1");

QVariantMap request(const QString &type, const QVariantMap &more = {})
{
    // The type goes in last, so it wins over a "type" already present in more.
    QVariantMap map = more;
    map.insert(QStringLiteral("type"), type);
    return map;
}

// The content is JSON held as a string inside the map, so it is parsed a second time here. Missing
// or malformed content gives an empty string, not an error.
QString sdpOf(const QVariantMap &response)
{
    return QJsonDocument::fromJson(response.value("content").toString().toUtf8())
        .object()
        .value("sdp")
        .toString();
}

} // namespace

// A student of its own: the live library's push (its microphone) and pull
// (the teacher's sound), and the call messages it sends over the broker.
struct Student
{
    HxPushStreamWebRtc push;
    HxPullStreamWebRtc pull;
    HxLiveTestAudioSink heard;
    QList<QVariantMap> pushResponses;
    QList<QVariantMap> pullResponses;
};

// The RTC signalling server of the test, on the broker: it takes the
// teacher's RTC messages on its address and relays SDP and candidates
// between the teacher and the student.
class RtcServer : public QObject
{
    Q_OBJECT
public:
    // Both pointers are borrowed: client and student must outlive the server. In the test the
    // server is declared after the student and so is destroyed before it.
    RtcServer(HxTestMqttClient *client, Student *student)
        : m_client(client)
        , m_student(student)
    {
        connect(client, &HxTestMqttClient::messageReceived, this, &RtcServer::received);
        connect(&student->push, &HxPushStreamWebRtc::callResponseChanged, this, &RtcServer::fromStudentPush);
        connect(&student->pull, &HxPullStreamWebRtc::callResponseChanged, this, &RtcServer::fromStudentPull);
    }
    QStringList seen; // the paths the teacher sent to the server

private:
    // The data is taken by value so that room and receiver can be added; a "tid" given by the
    // caller would be overwritten with the teacher's "t1".
    void toTeacher(const QString &path, QJsonObject data)
    {
        data.insert("rid", "r1");
        data.insert("tid", "t1");
        const QJsonObject message {{"path", path}, {"data", data}};
        m_client->publish("chat_r1", QJsonDocument(message).toJson(QJsonDocument::Compact), 1);
    }
    void received(const HxTestMqttMessage &message)
    {
        if (message.topic != rtcTopic)
            return;
        const QJsonObject object = QJsonDocument::fromJson(message.payload).object();
        const QString path = object.value("path").toString();
        // Noted before the branches, so paths that need no reply are kept too; the test waits for
        // "rtcserver/logout" this way.
        seen << path;
        if (path == "rtcserver/join") { // the teacher opens its publisher
            toTeacher("rtcserver/join", {{"fid", "t1"}});
        } else if (path == "rtcserver/offer") { // the teacher's SDP, for the student's pull
            // The pull hears of the publisher t1 first and gets its SDP second. Its answer returns
            // through fromStudentPull and goes to the teacher as "rtcserver/answer".
            m_student->pull.setCallRequest(request("pub", {{"rid", "r1"}, {"fid", "t1"}, {"tid", "s1"}}));
            m_student->pull.setCallRequest(
                request("offer", {{"rid", "r1"}, {"tid", "s1"}, {"sdp", object.value("sdp").toString()}}));
        } else if (path == "rtcserver/sub") { // the teacher subscribes: the student's SDP comes
            // The offer is already there when the teacher subscribes in reply to "rtcserver/pub",
            // because fromStudentPush stores it before it sends that message.
            toTeacher("rtcserver/offer", {{"fid", "s1"}, {"sdp", m_studentOffer}});
        } else if (path == "rtcserver/answer") { // the teacher's pull answers the student's push
            m_student->push.setCallRequest(
                request("answer", {{"rid", "r1"}, {"tid", "s1"}, {"sdp", object.value("sdp").toString()}}));
        } else if (path == "rtcserver/candidate") {
            ++candidates;
        }
    }
    void fromStudentPush(const QVariantMap &response)
    {
        m_student->pushResponses << response;
        if (response.value("type") == "offer") {
            m_studentOffer = sdpOf(response);
            toTeacher("rtcserver/pub", {{"fid", "s1"}});
        } else if (response.value("type") == "candidateFromPush") {
            // The content is already the candidate as a JSON object, so it is forwarded whole and
            // toTeacher adds only the room and the receiver.
            toTeacher("rtcserver/candidate",
                      QJsonDocument::fromJson(response.value("content").toString().toUtf8()).object());
        }
    }
    void fromStudentPull(const QVariantMap &response)
    {
        m_student->pullResponses << response;
        if (response.value("type") == "answer")
            toTeacher("rtcserver/answer", {{"fid", "s1"}, {"sdp", sdpOf(response)}});
    }

public:
    int candidates = 0;

private:
    HxTestMqttClient *m_client;
    Student *m_student;
    QString m_studentOffer;
};

// One call end to end: the teacher's call interface wired to real WebRTC
// streams as the client wires them through its replica, a student of the
// same streams, and an RTC server between them on the broker.
class tst_ChatCall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The kernel goes while the fixture around it still exists, not during the fixture's own
    // destruction.
    void cleanupTestCase() { f.kernel.reset(); }
    void aCallEndToEnd();

private:
    ChatBoardFixture f;
    HxTestHttpServer m_dns;
};

void tst_ChatCall::initTestCase()
{
    // A failure in initTestCase keeps the test functions from running, so a missing sound daemon
    // shows here and not as a call that stays silent for thirty seconds.
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "runs with its own PulseAudio daemon");
    QVERIFY(m_dns.start());
    m_dns.addRoute("GET", "/100000/d",
                   HxTestHttpResponse::json(QJsonObject {{"ips", QJsonArray {rtcTopic}}}));
    // Names under .invalid do not resolve in DNS, so the address can only come from the route
    // above. The account is the first part of that route's path, and the port is known only once
    // m_dns has started.
    qputenv("HX_RTC_SERVER_HOST", "rtc.invalid");
    qputenv("HX_DNS_RESOLVER_ADDRESS", QString("127.0.0.1:%1").arg(m_dns.port()).toUtf8());
    qputenv("HX_DNS_RESOLVER_ACCOUNT", "100000");
    QVERIFY(f.start());
}

void tst_ChatCall::aCallEndToEnd()
{
    ConmicTonePlayer tone;
    QVERIFY(tone.isPlaying());
    f.m_web.addRoute(
        "GET", "/api/v1/check_calling",
        HxTestHttpResponse::json(QJsonObject {
            {"code", 200},
            {"data",
             QJsonObject {
                 {"active", true},
                 {"handing", QJsonObject {{"student_uuid", "s1"}, {"student_nickname", "Wang"}}}}}}));
    f.m_web.addRoute("POST", "/api/v1/set_call", HxTestHttpResponse::json(QJsonObject {{"code", 200}}));
    // The web routes and the environment are in place before the kernel is created, so its first
    // requests already find their answers.
    f.newKernel();
    f.kernel->setActivePusher("t1");
    f.kernel->studentListViewHandler()->slotAppendData(QVariantMap {{"userID", "s1"}, {"userName", "Wang"}});
    HxCallMessageInterface *call = f.kernel->callMessageInterface();

    // The teacher's media side, as the client's replica hands the maps over.
    HxPushStreamWebRtc push;
    HxPullStreamWebRtc pull;
    HxLiveTestAudioSink studentHeard;
    pull.addSink(&studentHeard);
    // One signal feeds both streams and both answer into one slot, so push and pull each receive
    // every request map, including those meant for the other.
    connect(call, &HxCallMessageInterface::signalSetCallSdkRequest, &push,
            &HxPushStreamWebRtc::setCallRequest);
    connect(call, &HxCallMessageInterface::signalSetCallSdkRequest, &pull,
            &HxPullStreamWebRtc::setCallRequest);
    connect(&push, &HxPushStreamWebRtc::callResponseChanged, call,
            &HxCallMessageInterface::slotSetCallSdkResponse);
    connect(&pull, &HxPullStreamWebRtc::callResponseChanged, call,
            &HxCallMessageInterface::slotSetCallSdkResponse);
    push.setResolution(QSize(320, 240));
    push.setFps(30);

    Student student;
    student.pull.addSink(&student.heard);
    student.push.setResolution(QSize(320, 240));
    student.push.setFps(30);
    RtcServer server(&f.m_peer, &student);

    // The invitation, as the chat window sends it; the student accepts and publishes.
    f.kernel->setCallerName("Wang");
    // The student's id picks the topic: with caller s1 in room r1 the invitation is expected on
    // "s1_r1". Caller and status are therefore set before slotSendMessage.
    f.kernel->setCallerID("s1");
    f.kernel->setCallStatus("call_connecting");
    call->slotSendMessage(QStringLiteral("apply"));
    QTRY_COMPARE(f.m_peer.messages("s1_r1").size(), 1);
    QCOMPARE(QJsonDocument::fromJson(f.m_peer.messages("s1_r1").first().payload).object().value("path"),
             "call/apply");
    QVERIFY(f.publish("chat_r1", "call/accept", {{"rid", "r1"}, {"fid", "s1"}, {"tid", "t1"}}));
    // Joining makes the student's push produce its offer, which starts the exchange in RtcServer.
    student.push.setCallRequest(request("join", {{"rid", "r1"}, {"tid", "s1"}}));

    // One picture of 1.5 bytes per pixel, 320 * 240 * 3 / 2 = 115200 bytes. It must match the
    // resolution set on both pushes.
    const QByteArray picture(320 * 240 * 3 / 2, char(120));
    QElapsedTimer clock;
    clock.start();
    // Ends as soon as the call is connected and both sides hear sound, or after 30 seconds. The 33
    // ms wait keeps close to the 30 frames per second set above and runs the event loop, without
    // which no signalling would arrive. A timeout is not reported here; the checks below tell
    // which condition was missed.
    while (clock.elapsed() < 30000
           && (f.kernel->callStatus() != "call_connected" || studentHeard.peakSince(0) < 6000
               || student.heard.peakSince(0) < 6000)) {
        push.presentVideoEvent(nullptr, 0, picture.constData(), picture.size());
        student.push.presentVideoEvent(nullptr, 0, picture.constData(), picture.size());
        QTest::qWait(33);
    }
    QCOMPARE(f.kernel->callStatus(), "call_connected");
    QVERIFY2(studentHeard.peakSince(0) >= 6000, "the student's tone did not reach the teacher");
    QVERIFY2(student.heard.peakSince(0) >= 6000, "the teacher's sound did not reach the student");
    QCOMPARE(studentHeard.lastSource, &pull);
    QVERIFY(server.seen.contains("rtcserver/join"));
    QVERIFY(server.seen.contains("rtcserver/sub"));
    QVERIFY(!call->isConnectTimerActive());
    QTRY_VERIFY(!f.m_web.requests("POST", "/api/v1/set_call").isEmpty());
    QCOMPARE(QJsonDocument::fromJson(f.m_web.requests("POST", "/api/v1/set_call").first().body).object(),
             (QJsonObject {{"call_status", 1}, {"nickname", "Wang"}, {"uuid", "s1"}}));

    // The student hangs up: both roles of the teacher end and the call is reported over.
    f.m_web.clearRequests();
    QVERIFY(f.publish("chat_r1", "call/over", {{"rid", "r1"}, {"fid", "s1"}, {"tid", "t1"}}));
    QTRY_COMPARE(f.kernel->callStatus(), "call_hangup");
    student.push.setCallRequest(request("over"));
    student.pull.setCallRequest(request("over"));
    QTRY_VERIFY(server.seen.contains("rtcserver/logout"));
    QTRY_COMPARE(f.m_web.requests("POST", "/api/v1/set_call").size(), 1);
    QCOMPARE(QJsonDocument::fromJson(f.m_web.requests("POST", "/api/v1/set_call").first().body)
                 .object()
                 .value("call_status"),
             0);
    // Up to four blocks already on their way may still come in during the 400 ms; more means the
    // stream was not closed.
    const int heard = studentHeard.blocks.size();
    QTest::qWait(400);
    QVERIFY2(studentHeard.blocks.size() - heard < 5, "the teacher's pull still receives");
    // Hanging up must not mark the student as ousted.
    QCOMPARE(f.kernel->studentListViewHandler()->slotGetIsOustAtUserID("s1"), 0);
}

// Classes with Q_OBJECT defined in a .cpp need the generated .moc included in that same file,
// after their definitions.
QTEST_MAIN(tst_ChatCall)
#include "tst_chatcall.moc"
