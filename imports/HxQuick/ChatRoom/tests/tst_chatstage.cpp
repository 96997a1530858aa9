/*
 * Drives the chat kernel's call, presence, hands-up and microphone exchange code from outside and
 * checks what comes out of it. Before each test a fresh kernel is built for user t1 in room r1,
 * with students s1 and s2 listed and t1 as the active pusher. Tests feed it broker messages on the
 * room's topic or call its slots directly, then compare the lists, the status, the messages the
 * broker peer saw and the requests the web server recorded. Much of the handling is asynchronous,
 * so they wait for a visible result, a marker message sent behind the event, or no web replies in
 * flight before checking that nothing more came. Teardown drops the kernel and drains its web
 * exchanges so that tests do not mix.
 */
#include "chatboardfixture.h"
#include "hxcallmessageinterface.h"
#include "hxexchangemicrophonemessageinterface.h"
#include "hxhandsupmessageinterface.h"
#include "hxstudentlistviewdata.h"
#include "hxstudentlistviewhandler.h"
#include "hxteacherlistviewdata.h"
#include "hxteacherlistviewhandler.h"
#include "hxtesthttprequest.h"
#include "hxtesthttpresponse.h"
#include "hxwebreply.h"
#include "hxwebservice.h"
#include <hxtestlogcapture.h>

#include <QGuiApplication>

using Students = HxListModel<HxStudentListViewData>;
using Teachers = HxListModel<HxTeacherListViewData>;

namespace {

// The topic on which the room's server messages reach this client in the tests.
const QString stage = QStringLiteral("chat_r1");
// Serves twice: the address the HTTP-DNS resolver hands out in init(), and the broker topic on
// which RTC messages are then published, as that topic is the resolved address itself.
const QString rtcTopic = QStringLiteral("127.0.0.1");

// The code goes into the JSON body, next to msg and data, and is not passed on as an HTTP status.
// A failing API answer is therefore an ordinary reply whose body says, for instance, 403.
HxTestHttpResponse envelope(const QJsonValue &data, int code = 200)
{
    return HxTestHttpResponse::json(QJsonObject {{"code", code}, {"msg", "m"}, {"data", data}});
}

} // namespace

// Presence, hands-up and microphone exchange, and the call to the stage,
// against the broker, the web API and an HTTP-DNS resolver.
class tst_ChatStage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() before and cleanup() after each test function, and once per data row, so
    // rows do not share a kernel.
    void init();
    void cleanup();
    void cleanupTestCase() { f.kernel.reset(); }

    void loginsFillTheLists();
    void loginOfTheCalledStudentGetsTheMarkBack();
    void logoutsEmptyTheLists();
    void nicknames();
    void handsUpNeedsTheActivePusher();
    void handsUpBroadcastsArePassedOn();
    void exchangeMessagesCarryAllSevenFields();

    void callMessagesGoToTheCaller();
    void rtcMessagesAreFlat_data();
    void rtcMessagesAreFlat();
    void serverMessagesReachTheMediaSide_data();
    void serverMessagesReachTheMediaSide();
    void stateTable_data();
    void stateTable();
    void connectTimeoutEndsTheCall();
    void statusReports_data();
    void statusReports();
    void reportKeepsItsFieldsWhenAnotherFollows();
    void httpDns_data();
    void httpDns();
    void noAddressDropsTheRtcMessages();
    void badCallMessages_data();
    void badCallMessages();

private:
    // The exchanges with the web API not yet answered (a failed one is tried
    // again later).
    static int repliesInFlight() { return HxWebService::instance()->findChildren<HxWebReply *>().size(); }
    void newKernel();
    // Publishes to the room's topic as the server would. True says nothing about the kernel having
    // handled the message, so callers wait with a QTRY_ check or send a marker behind it.
    bool publishStage(const QString &path, const QJsonObject &data) { return f.publish(stage, path, data); }
    // Asked of the current kernel at each use, because httpDns() and
    // noAddressDropsTheRtcMessages() replace the kernel in mid-test.
    HxCallMessageInterface *call() const { return f.kernel->callMessageInterface(); }
    Students *students() const
    {
        // static_cast checks nothing at run time: the alias must stay the same type as the model
        // the handler creates. The teacher casts further down depend on this too.
        return static_cast<Students *>(f.kernel->studentListViewHandler()->studentDatas());
    }
    // Reads userID through the model role and the Qt property system, so one function serves
    // student and teacher rows alike. Row order is kept, which lets the tests check sorting as
    // well as membership.
    static QStringList ids(QAbstractListModel *model)
    {
        QStringList list;
        for (int row = 0; row < model->rowCount(); ++row)
            list << model->index(row, 0)
                        .data(Internals::HxListModel::ModelDataRole)
                        .value<QObject *>()
                        ->property("userID")
                        .toString();
        return list;
    }
    QStringList studentIds() const { return ids(f.kernel->studentListViewHandler()->studentDatas()); }
    QStringList teacherIds() const { return ids(f.kernel->teacherListViewHandler()->teacherDatas()); }
    // The separate teacher list of the "WhenAt" handler. Logins and logouts have to keep it in
    // step with teacherIds().
    QStringList mentionIds() const { return ids(f.kernel->teacherListViewHandlerWhenAt()->teacherDatas()); }
    // What this client published: "topic path", oldest first.
    QStringList published() const
    {
        QStringList list;
        for (const HxTestMqttMessage &message : f.m_peer.messages()) {
            if (message.topic == stage || message.topic.startsWith("chat_")
                || message.topic.startsWith("manage_"))
                continue;
            list << message.topic + " "
                    + QJsonDocument::fromJson(message.payload).object().value("path").toString();
        }
        return list;
    }
    // The call_status values in the order the web server got them: 1 for a started call, 0 for an
    // ended one. A body without the field would also read as 0, since toInt() falls back to it;
    // statusReports() compares whole bodies.
    QList<int> reports() const
    {
        QList<int> list;
        for (const HxTestHttpRequest &request : f.m_web.requests("POST", "/api/v1/set_call"))
            list << QJsonDocument::fromJson(request.body).object().value("call_status").toInt();
        return list;
    }
    void startCall(const QString &status);
    void perform(const QString &event);

    ChatBoardFixture f;
    // Plays the HTTP-DNS resolver. httpDns() stops and restarts it for one row, so its port is
    // read afresh in newKernel() and not kept.
    HxTestHttpServer m_dns;
};

void tst_ChatStage::initTestCase()
{
    // The resolver has to be listening before the first init(), where newKernel() writes its port
    // into the environment.
    QVERIFY(m_dns.start());
    QVERIFY(f.start());
}

// The call interface outlives its kernel, and so do its exchanges with the
// web API: a check of the last test still on its way would be answered by the
// next test's routes (or by none while they are being set) and post its
// report into the next test's requests.
void tst_ChatStage::cleanup()
{
    // The kernel goes first, so that it starts nothing new while the open exchanges are being
    // waited for.
    f.kernel.reset();
    // Three times the default wait of QTRY_COMPARE, to leave room for an exchange that is tried a
    // second time.
    QTRY_COMPARE_WITH_TIMEOUT(repliesInFlight(), 0, 15000);
}

// The variables are set before the kernel is built, which is when they have to be in place:
// httpDns() changes the host just around that call and expects the changed one to be used.
void tst_ChatStage::newKernel()
{
    // Names under .invalid are reserved and do not resolve, so an address can come only from
    // m_dns, not from the system's resolver.
    qputenv("HX_RTC_SERVER_HOST", "rtc.invalid");
    qputenv("HX_DNS_RESOLVER_ADDRESS", QString("127.0.0.1:%1").arg(m_dns.port()).toUtf8());
    qputenv("HX_DNS_RESOLVER_ACCOUNT", "100000");
    f.newKernel();
    // This user is t1. Hands-up messages and call reports are sent only for the active pusher, and
    // most tests need them; those about the refusal set another pusher.
    f.kernel->setActivePusher("t1");
}

// The order matters: old routes and requests go, new routes are set, and only then is the kernel
// built, since it soon asks the resolver. The students are added last, to the new kernel's empty
// list.
void tst_ChatStage::init()
{
    f.m_web.clearRoutes();
    f.m_web.clearRequests();
    m_dns.clearRoutes();
    m_dns.addRoute("GET", "/100000/d",
                   HxTestHttpResponse::json(QJsonObject {{"ips", QJsonArray {rtcTopic}}}));
    // By default a call with s1 is on record. An end-of-call report names the call on record and
    // is not posted when there is none, so without this route the rows of stateTable() expecting a
    // 0 would see no report.
    f.m_web.addRoute("GET", "/api/v1/check_calling",
                     envelope(QJsonObject {
                         {"active", true},
                         {"handing", QJsonObject {{"student_uuid", "s1"}, {"student_nickname", "Wang"}}}}));
    // Answers the remaining posts with success and empty data, so that set_call and set_handsup
    // need no routes of their own.
    f.m_web.addRoute("POST", "/*", envelope(QJsonObject()));
    newKernel();
    // With the address known, RTC messages need not wait for the lookup during a test. Sending
    // before the answer is left to httpDns().
    QTRY_COMPARE(call()->rtcServerAddress(), rtcTopic);
    f.kernel->studentListViewHandler()->slotAppendData(
        QVariantList {QVariantMap {{"userID", "s1"}, {"userName", "Wang"}}, QVariantMap {{"userID", "s2"}}});
    // Last, so that waitForMessages(1), messages().first() and published() see what the test
    // causes and not what the kernel sent while starting.
    f.m_peer.clearMessages();
}

// The role picks the list: "student" goes to the students; "teacher", "host" and a missing role go
// to both teacher lists; an unknown word or a number is dropped. A second login of a listed user
// adds no row.
void tst_ChatStage::loginsFillTheLists()
{
    // A QVERIFY that fails inside a lambda leaves the lambda, not the test; the failure is still
    // recorded.
    const auto login = [this](const QString &uuid, const QJsonValue &role) {
        QJsonObject data {{"nickname", "N" + uuid},      {"uuid", uuid},
                          {"system_type", "Windows 10"}, {"id", 4},
                          {"speaking_status", 1},        {"time", "09:00"}};
        // Undefined stands for a message with no role key at all, which is the t3 case and differs
        // from a role of an odd type.
        if (!role.isUndefined())
            data["role"] = role;
        QVERIFY(publishStage("chat/login_update", data));
    };
    // Set to 0 although the login below carries speaking_status 1: if the repeated login overwrote
    // the row, isBan would turn to 1, as it is for the newly added s3.
    f.kernel->studentListViewHandler()->slotChangeIsBanAtUserID("s1", 0);
    login("s1", "student"); // listed: nothing changes
    login("s3", "student");
    login("s3", "student");
    login("t2", "teacher");
    login("t2", "host");
    login("t1", "teacher"); // this user, like anyone else
    login("x", "janitor");
    login("x2", 7);
    login("t3", QJsonValue::Undefined);
    // t3 logs in last, so once it is listed the messages before it have been handled and the
    // checks below need no waiting. t1 came after t2 but stands first.
    QTRY_COMPARE(teacherIds(), (QStringList {"t1", "t2", "t3"})); // the active pusher on top
    QCOMPARE(mentionIds(), (QStringList {"t1", "t2", "t3"}));
    QCOMPARE(studentIds(), (QStringList {"s1", "s2", "s3"}));
    QCOMPARE(students()->at(0)->isBan(), 0);
    QCOMPARE(students()->at(2)->isBan(), 1);
    QCOMPARE(students()->at(2)->systemType(), "Windows 10");
    QCOMPARE(students()->at(2)->messageID(), 4);
    auto *teachers = static_cast<Teachers *>(f.kernel->teacherListViewHandler()->teacherDatas());
    // t2 keeps the type of its first login; the later "host" did not replace it. t3, which had no
    // role, has an empty type.
    QCOMPARE(teachers->at(1)->userType(), "teacher");
    QCOMPARE(teachers->at(2)->userType(), QString());
}

// The caller s5 is not in the list while connected, as after a lost connection. When s5 logs in
// again the row must come back with the call mark, and the stale mark put on s2 here must be gone:
// one student at a time is marked.
void tst_ChatStage::loginOfTheCalledStudentGetsTheMarkBack()
{
    f.kernel->studentListViewHandler()->slotChangeIsCallAtUserID("s2", 1);
    f.kernel->setCallerID("s5");
    f.kernel->setCallStatus("call_connected");
    QVERIFY(publishStage("chat/login_update", {{"uuid", "s5"}, {"role", "student"}}));
    QTRY_COMPARE(studentIds(), (QStringList {"s1", "s2", "s5"}));
    QCOMPARE(students()->at(2)->isCall(), 1);
    QCOMPARE(students()->at(1)->isCall(), 0);
}

// Removes users by uuid, with this user t1 as the exception. The role "assistant", used by no
// login here, still takes t2 out of both teacher lists.
void tst_ChatStage::logoutsEmptyTheLists()
{
    f.kernel->teacherListViewHandler()->slotAppendData(
        QVariantList {QVariantMap {{"userID", "t1"}}, QVariantMap {{"userID", "t2"}}});
    f.kernel->teacherListViewHandlerWhenAt()->slotAppendData(QVariantList {QVariantMap {{"userID", "t2"}}});
    f.kernel->setCallerID("s2");
    // s2 is the caller, but the call was refused. Logging out then leaves the status alone,
    // whereas from call_connected it becomes call_disconnected, as a row of stateTable() shows.
    f.kernel->setCallStatus("call_refuse");
    QVERIFY(publishStage("chat/logout_update", {{"uuid", "t1"}, {"role", "teacher"}})); // this user: ignored
    QVERIFY(publishStage("chat/logout_update", {{"uuid", "t2"}, {"role", "assistant"}}));
    QVERIFY(publishStage("chat/logout_update", {{"uuid", "s2"}, {"role", "student"}}));
    QTRY_COMPARE(studentIds(), QStringList {"s1"});
    QTRY_COMPARE(teacherIds(), QStringList {"t1"});
    QCOMPARE(mentionIds(), QStringList());
    QCOMPARE(f.kernel->callStatus(), "call_refuse"); // no call to end
}

// A new nickname takes effect in the teacher list and, for t1, in the kernel's own user name. The
// student list keeps the old one: s1 stays "Wang" after the update to "Xiao".
void tst_ChatStage::nicknames()
{
    f.kernel->teacherListViewHandler()->slotAppendData(QVariantList {QVariantMap {{"userID", "t2"}}});
    QVERIFY(publishStage("chat/nickname_update", {{"uuid", "s1"}, {"nickname", "Xiao"}}));
    QVERIFY(publishStage("chat/nickname_update", {{"uuid", "t2"}, {"nickname", "Zhao"}}));
    QVERIFY(publishStage("chat/nickname_update", {{"uuid", "t1"}, {"nickname", "Me"}}));
    // t1's update was published last, so once it shows, those for s1 and t2 have been handled too,
    // and the unchanged student name is a real result and not an early look.
    QTRY_COMPARE(f.kernel->userName(), "Me");
    auto *teachers = static_cast<Teachers *>(f.kernel->teacherListViewHandler()->teacherDatas());
    QCOMPARE(teachers->at(0)->userName(), "Zhao");
    QCOMPARE(students()->at(0)->userName(), "Wang");
}

// slotSendMessage() sends only when this user is the active pusher and otherwise raises
// handsupTip; another pusher and an empty one both count as not this user.
// slotSendIsHandupMessage() skips that check, so its post goes out while the pusher is still
// empty.
void tst_ChatStage::handsUpNeedsTheActivePusher()
{
    HxHandsupMessageInterface *handsup = f.kernel->handsupMessageInterface();
    QSignalSpy tip(f.kernel.get(), &HxChatKernel::handsupTip);
    f.kernel->setActivePusher("t2");
    handsup->slotSendMessage({{"isHandsup", 1}});
    f.kernel->setActivePusher("");
    handsup->slotSendMessage({{"isHandsup", 1}});
    // The tip comes during the slot call, so no waiting is needed.
    QCOMPARE(tip.size(), 2);
    // Sent at once, one after the other: the second post waits for the
    // first, so the peer gets them in order over any connection.
    handsup->slotSendIsHandupMessage({});
    f.kernel->setActivePusher("t1");
    handsup->slotSendMessage({{"isHandsup", 1}});
    QTRY_COMPARE(f.m_web.requestCount("POST", "/api/v1/set_handsup"), 2);
    // Once no reply is open, a post wrongly sent for one of the two refused calls would have
    // arrived too; the exact count below depends on this.
    QTRY_COMPARE_WITH_TIMEOUT(repliesInFlight(), 0, 15000);
    const QList<HxTestHttpRequest> posts = f.m_web.requests("POST", "/api/v1/set_handsup");
    QCOMPARE(posts.size(), 2);
    // The empty map given to slotSendIsHandupMessage() was sent as status 0.
    QCOMPARE(QJsonDocument::fromJson(posts.at(0).body).object(), (QJsonObject {{"handsup_status", 0}}));
    QCOMPARE(QJsonDocument::fromJson(posts.at(1).body).object(), (QJsonObject {{"handsup_status", 1}}));
    QCOMPARE(tip.size(), 2);
}

// Incoming hands-up messages are passed on whoever the active pusher is. handsup_status is renamed
// to isHandsup, and empty data gives an empty map, not a status of 0, so a receiver can tell the
// two apart.
void tst_ChatStage::handsUpBroadcastsArePassedOn()
{
    f.kernel->setActivePusher("t2"); // acting on it is the window's choice
    QSignalSpy received(f.kernel->handsupMessageInterface(),
                        &HxHandsupMessageInterface::signalMessageReceived);
    QVERIFY(publishStage("call/handsup", {{"handsup_status", 1}}));
    QVERIFY(publishStage("call/handsup", {}));
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.at(0).at(0).toMap(), (QVariantMap {{"isHandsup", 1}}));
    QCOMPARE(received.at(1).at(0).toMap(), QVariantMap());
}

void tst_ChatStage::exchangeMessagesCarryAllSevenFields()
{
    // Two fields are given and five are filled in: the user's own three from the kernel, the
    // destination's name and type as empty strings. QJsonObject keeps its keys sorted, which is
    // why the payload can be compared byte for byte.
    f.kernel->exchangeMicrophoneMessageInterface()->slotSendMessage(
        {{"destUserID", "t2"}, {"exchangeStatus", "finished"}});
    QVERIFY(f.m_peer.waitForMessages(1));
    QCOMPARE(f.m_peer.messages().first().topic, "sys_r1");
    QCOMPARE(
        f.m_peer.messages().first().payload,
        QByteArray(
            R"({"data":{"destUserID":"t2","destUserName":"","destUserType":"","exchangeStatus":"finished",)"
            R"("userID":"t1","userName":"Teacher Li","userType":"teacher"},)"
            R"("path":"chat/exchange_microphone_create"})"));
    // Every received one reaches the kernel, this user's own and partial ones too.
    QSignalSpy exchange(f.kernel.get(), &HxChatKernel::exchangeMicrophone);
    QVERIFY(
        publishStage("chat/exchange_microphone_create",
                     {{"userID", "t1"}, {"destUserID", "t2"}, {"exchangeStatus", "unknown"}, {"other", 1}}));
    // Data that is an array still raises the signal, with an empty map.
    QVERIFY(f.m_peer.publish(stage, R"({"path":"chat/exchange_microphone_create","data":[1]})", 1));
    QTRY_COMPARE(exchange.size(), 2);
    // On the way in nothing is filled up: missing fields stay missing, and the unknown key "other"
    // is dropped.
    QCOMPARE(exchange.at(0).at(0).toMap(),
             (QVariantMap {{"userID", "t1"}, {"destUserID", "t2"}, {"exchangeStatus", "unknown"}}));
    QCOMPARE(exchange.at(1).at(0).toMap(), QVariantMap());
}

// A call message goes to a topic made of the caller's ID and the room, here "s1_r1", with this
// user as fid and the caller as tid. Without a caller ID there would be no one to address, so it
// is set first.
void tst_ChatStage::callMessagesGoToTheCaller()
{
    f.kernel->setCallerID("s1");
    call()->slotSendMessage(QStringLiteral("apply"));
    QVERIFY(f.m_peer.waitForMessages(1));
    QCOMPARE(f.m_peer.messages().first().topic, "s1_r1");
    QCOMPARE(f.m_peer.messages().first().payload,
             QByteArray(R"({"data":{"fid":"t1","rid":"r1","tid":"s1"},"path":"call/apply"})"));
}

// RTC messages carry their fields beside the path, with no data object. The tid depends on the
// direction: sub, answer and the pull candidate concern the caller's stream and name s1; join,
// offer, the push candidate and logout concern this user's own and name t1. Both candidate types
// share the path rtcserver/candidate.
void tst_ChatStage::rtcMessagesAreFlat_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QByteArray>("payload");
    const QString sdp = R"({"sdp":"v=0\r\n","type":"offer"})";
    // sdpMLineIndex is a number here and is sent as an empty string, while the push candidate
    // below has the string "1", which is passed on unchanged.
    const QString candidate
        = R"({"candidate":"candidate:1 1 UDP 1 127.0.0.1 5000 typ host","sdpMid":"0","sdpMLineIndex":0})";
    // The content is ignored for sub, as it is for join: the SDP given does not appear in the
    // payload. Sub is the one type that adds clientID.
    QTest::newRow("sub")
        << "sub" << sdp
        << QByteArray(R"({"clientID":"t1","fid":"t1","path":"rtcserver/sub","rid":"r1","tid":"s1"})");
    QTest::newRow("answer")
        << "answer" << sdp
        << QByteArray(R"({"fid":"t1","path":"rtcserver/answer","rid":"r1","sdp":"v=0\r\n","tid":"s1"})");
    QTest::newRow("pull candidate")
        << "candidateFromPull" << candidate
        << QByteArray(
               R"({"candidate":"candidate:1 1 UDP 1 127.0.0.1 5000 typ host","fid":"t1","path":"rtcserver/candidate",)"
               R"("rid":"r1","sdpMLineIndex":"","sdpMid":"0","tid":"s1"})");
    QTest::newRow("join") << "join" << sdp
                          << QByteArray(R"({"fid":"t1","path":"rtcserver/join","rid":"r1","tid":"t1"})");
    QTest::newRow("offer")
        << "offer" << sdp
        << QByteArray(R"({"fid":"t1","path":"rtcserver/offer","rid":"r1","sdp":"v=0\r\n","tid":"t1"})");
    QTest::newRow("push candidate")
        << "candidateFromPush"
        << R"({"candidate":"c","sdpMid":"0","sdpMLineIndex":"1"})"
        << QByteArray(
               R"({"candidate":"c","fid":"t1","path":"rtcserver/candidate","rid":"r1","sdpMLineIndex":"1","sdpMid":"0","tid":"t1"})");
    QTest::newRow("logout") << "logout"
                            << ""
                            << QByteArray(R"({"fid":"t1","path":"rtcserver/logout","rid":"r1","tid":"t1"})");
    // Content that cannot be read as a JSON object does not stop the message; it goes out without
    // the sdp key. The array row below ends the same way.
    QTest::newRow("content not json")
        << "offer"
        << "v=0" << QByteArray(R"({"fid":"t1","path":"rtcserver/offer","rid":"r1","tid":"t1"})");
    QTest::newRow("content an array")
        << "answer"
        << "[1]" << QByteArray(R"({"fid":"t1","path":"rtcserver/answer","rid":"r1","tid":"s1"})");
}

void tst_ChatStage::rtcMessagesAreFlat()
{
    QFETCH(QString, type);
    QFETCH(QString, content);
    QFETCH(QByteArray, payload);
    f.kernel->setCallerID("s1");
    // Created before the slot is called, so that it covers the whole handling of the content.
    HxTestLogCapture log;
    call()->slotSetCallSdkResponse({{"type", type}, {"content", content}});
    QTRY_VERIFY(!f.m_peer.messages(rtcTopic).isEmpty());
    QCOMPARE(f.m_peer.messages(rtcTopic).first().payload, payload);
    // Neither SDP nor candidates reach the log.
    QCOMPARE(log.count("v=0"), 0);
    QCOMPARE(log.count("typ host"), 0);
}

// The fields may lie under data or beside the path; the last part of the path becomes the type.
// Messages with another rid or none are dropped, and a pub counts only when its fid is the current
// caller. In the flat row the sdp is the number 5 and arrives as an empty string.
void tst_ChatStage::serverMessagesReachTheMediaSide_data()
{
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QVariantMap>("request"); // empty: none
    const QJsonObject offer {
        {"path", "rtcserver/offer"},
        {"data", QJsonObject {{"rid", "r1"}, {"fid", "srv"}, {"tid", "t1"}, {"sdp", "v=0"}}}};
    QTest::newRow("offer")
        << offer
        << QVariantMap {{"type", "offer"}, {"rid", "r1"}, {"fid", "srv"}, {"tid", "t1"}, {"sdp", "v=0"}};
    QTest::newRow("flat candidate") << QJsonObject {{"path", "rtcserver/candidate"},
                                                    {"rid", "r1"},
                                                    {"sdp", 5}}
                                    << QVariantMap {{"type", "candidate"}, {"rid", "r1"}, {"sdp", ""}};
    QTest::newRow("another room") << QJsonObject {{"path", "rtcserver/offer"},
                                                  {"data", QJsonObject {{"rid", "r2"}, {"sdp", "x"}}}}
                                  << QVariantMap();
    QTest::newRow("no room") << QJsonObject {{"path", "rtcserver/answer"},
                                             {"data", QJsonObject {{"sdp", "x"}}}}
                             << QVariantMap();
    QTest::newRow("pub of the caller")
        << QJsonObject {{"path", "rtcserver/pub"}, {"data", QJsonObject {{"rid", "r1"}, {"fid", "s1"}}}}
        << QVariantMap {{"type", "pub"}, {"rid", "r1"}, {"fid", "s1"}};
    QTest::newRow("pub of another") << QJsonObject {{"path", "rtcserver/pub"},
                                                    {"data", QJsonObject {{"rid", "r1"}, {"fid", "s2"}}}}
                                    << QVariantMap();
    QTest::newRow("pub of nobody") << QJsonObject {{"path", "rtcserver/pub"},
                                                   {"data", QJsonObject {{"rid", "r1"}}}}
                                   << QVariantMap();
}

void tst_ChatStage::serverMessagesReachTheMediaSide()
{
    QFETCH(QJsonObject, message);
    QFETCH(QVariantMap, request);
    f.kernel->setCallerID("s1");
    QSignalSpy requests(call(), &HxCallMessageInterface::signalSetCallSdkRequest);
    // Published raw and not with publishStage(), which would put the fields into a data object and
    // spoil the flat row.
    QVERIFY(f.m_peer.publish(stage, QJsonDocument(message).toJson(QJsonDocument::Compact), 1));
    // A marker behind it: when it has come, the message before it was handled.
    QVERIFY(publishStage("rtcserver/join", {{"rid", "r1"}, {"tid", "mark"}}));
    QTRY_VERIFY(!requests.isEmpty() && requests.last().at(0).toMap().value("tid") == "mark");
    // The marker is itself passed on as a request, so one request means the message was dropped
    // and two mean it came through, ahead of the marker.
    QCOMPARE(requests.size(), request.isEmpty() ? 1 : 2);
    if (!request.isEmpty())
        QCOMPARE(requests.first().at(0).toMap(), request);
}

// The call as the chat window starts it: the student s1 invited, then the status given.
void tst_ChatStage::startCall(const QString &status)
{
    // Name and ID come before the status, so that the caller is already known when the status
    // changes and the call mark can go to s1.
    f.kernel->setCallerName("Wang");
    f.kernel->setCallerID("s1");
    f.kernel->setCallStatus(status);
}

// Turns an event name from the tables into what would cause it: a message from the student through
// the broker, a response of the media side, or the slot calls the chat window makes. It returns
// only after a marker published behind the event has been handled, so callers may look at the
// status at once.
void tst_ChatStage::perform(const QString &event)
{
    HxCallMessageInterface *c = call();
    const auto fromStudent = [this](const char *path, const QString &fid) {
        QVERIFY(publishStage(path, {{"rid", "r1"}, {"fid", fid}, {"tid", "t1"}}));
    };
    if (event == "invite") { // as the chat window does it, the old caller s0
        // The old caller has to be set while "over" is sent, since the topic is built from the
        // caller ID: s0 gets call/over on s0_r1 and only afterwards is s1 invited on s1_r1.
        f.kernel->setCallerID("s0");
        if (f.kernel->callStatus() == "call_connecting" || f.kernel->callStatus() == "call_connected")
            c->slotSendMessage(QStringLiteral("over"));
        f.kernel->setCallerName("Wang");
        f.kernel->setCallerID("s1");
        f.kernel->setCallStatus("call_connecting");
        c->slotSendMessage(QStringLiteral("apply"));
    } else if (event == "refuse" || event == "accept" || event == "over") {
        // The buffer behind qPrintable() lives until the end of the full statement, so it outlasts
        // the call it is passed to. Do not store it in a variable.
        fromStudent(qPrintable("call/" + event), "s1");
    } else if (event == "refuse of another" || event == "accept of another") {
        // section() cuts the event down to its first word, so "refuse of another" is published as
        // call/refuse, with s2, who is not the caller, as fid.
        fromStudent(qPrintable("call/" + event.section(' ', 0, 0)), "s2");
    } else if (event == "answer") {
        c->slotSetCallSdkResponse({{"type", "answer"}, {"content", R"({"sdp":"v=0"})"}});
    } else if (event == "logout") {
        QVERIFY(publishStage("chat/logout_update", {{"uuid", "s1"}, {"role", "student"}}));
    } else if (event == "unpub") {
        QVERIFY(publishStage("rtcserver/unpub", {{"rid", "r1"}, {"fid", "s1"}}));
    } else if (event == "overFromPull" || event == "overFromPush") {
        c->slotSetCallSdkResponse({{"type", event}, {"content", ""}});
    } else if (event == "timeout") {
        c->slotTimeout();
    } else if (event == "hang up") {
        // Like the window, tells the other side first and sets the status afterwards, and does
        // nothing when no call is going on.
        if (f.kernel->callStatus() == "call_connecting" || f.kernel->callStatus() == "call_connected") {
            c->slotSendMessage(QStringLiteral("over"));
            f.kernel->setCallStatus("call_hangup");
        }
    } else {
        QFAIL(qPrintable("unknown event " + event));
    }
    // A marker behind the event: once it is handled, so is the event.
    QSignalSpy marker(f.kernel.get(), &HxChatKernel::exchangeMicrophone);
    // This path suits a marker because a received exchange message is passed on whatever its
    // fields hold, and it does not touch the call.
    QVERIFY(publishStage("chat/exchange_microphone_create", {{"userID", "marker"}}));
    QTRY_VERIFY(!marker.isEmpty()); // the publish itself may spin the loop long enough
    // Requests and publications of the event are on their way; give them a moment.
    QTest::qWait(100);
}

// Each row gives a starting status with s1 as caller, one event, and what must follow. Ending a
// running call asks the media side once to stop and reports 0; a connected call reports 1. Events
// from other students, or that do not fit the status, change nothing.
void tst_ChatStage::stateTable_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("overs"); // end-of-call requests to the media side
    QTest::addColumn<QStringList>("sent"); // "topic path" this client published
    QTest::addColumn<QList<int>>("reported"); // call_status values posted to set_call
    const QString rtc = rtcTopic + " rtcserver/";
    // Two calls meet here: "over" to s0 ends the old one, with the logout, one request to the
    // media side and the report 0; then s1 is invited. The new invitation reports nothing, since
    // it is not connected yet.
    QTest::newRow("invite while connected")
        << "call_connected"
        << "invite"
        << "call_connecting" << 1 << QStringList {"s0_r1 call/over", rtc + "logout", "s1_r1 call/apply"}
        << QList<int> {0};
    QTest::newRow("invite") << "call_hangup"
                            << "invite"
                            << "call_connecting" << 0 << QStringList {"s1_r1 call/apply"} << QList<int>();
    // Nothing had been started on the media side yet, so a refusal only changes the status: no
    // over request, no logout, no report.
    QTest::newRow("refuse") << "call_connecting"
                            << "refuse"
                            << "call_refuse" << 0 << QStringList() << QList<int>();
    QTest::newRow("refuse of another") << "call_connecting"
                                       << "refuse of another"
                                       << "call_connecting" << 0 << QStringList() << QList<int>();
    QTest::newRow("refuse while connected") << "call_connected"
                                            << "refuse"
                                            << "call_connected" << 0 << QStringList() << QList<int>();
    // Accepting joins the RTC server but leaves the status at call_connecting; it takes the media
    // side's answer, two rows below this group, to reach call_connected.
    QTest::newRow("accept") << "call_connecting"
                            << "accept"
                            << "call_connecting" << 0 << QStringList {rtc + "join"} << QList<int>();
    QTest::newRow("accept of another") << "call_connecting"
                                       << "accept of another"
                                       << "call_connecting" << 0 << QStringList() << QList<int>();
    QTest::newRow("accept with no call") << "call_hangup"
                                         << "accept"
                                         << "call_hangup" << 0 << QStringList() << QList<int>();
    QTest::newRow("answer") << "call_connecting"
                            << "answer"
                            << "call_connected" << 0 << QStringList {rtc + "answer"} << QList<int> {1};
    // The student ended it, so no call/over is sent back; the hang up row, where this user ends
    // it, has that message in front of the logout.
    QTest::newRow("student over") << "call_connected"
                                  << "over"
                                  << "call_hangup" << 1 << QStringList {rtc + "logout"} << QList<int> {0};
    QTest::newRow("student over, no call") << "call_refuse"
                                           << "over"
                                           << "call_refuse" << 0 << QStringList() << QList<int>();
    QTest::newRow("caller logs out") << "call_connected"
                                     << "logout"
                                     << "call_disconnected" << 1 << QStringList {rtc + "logout"}
                                     << QList<int> {0};
    QTest::newRow("caller logs out, no call") << "call_hangup"
                                              << "logout"
                                              << "call_hangup" << 0 << QStringList() << QList<int>();
    // Unlike the other events without a call, the unpub of the caller sets call_disconnected and
    // reports 0 even from call_hangup. The media side is not asked to stop.
    QTest::newRow("unpub of the caller") << "call_hangup"
                                         << "unpub"
                                         << "call_disconnected" << 0 << QStringList() << QList<int> {0};
    // When the media side ends the call, or the time limit does as in the time-out row, no RTC
    // logout is published, though the media side still gets its one over request.
    QTest::newRow("over from pull") << "call_connected"
                                    << "overFromPull"
                                    << "call_disconnected" << 1 << QStringList() << QList<int> {0};
    QTest::newRow("over from push, no call") << "call_refuse"
                                             << "overFromPush"
                                             << "call_refuse" << 0 << QStringList() << QList<int>();
    QTest::newRow("time-out") << "call_connecting"
                              << "timeout"
                              << "call_disconnected" << 1 << QStringList() << QList<int> {0};
    QTest::newRow("hang up") << "call_connected"
                             << "hang up"
                             << "call_hangup" << 1 << QStringList {"s1_r1 call/over", rtc + "logout"}
                             << QList<int> {0};
}

void tst_ChatStage::stateTable()
{
    QFETCH(QString, from);
    QFETCH(QString, event);
    QFETCH(QString, to);
    QFETCH(int, overs);
    QFETCH(QStringList, sent);
    QFETCH(QList<int>, reported);
    startCall(from);
    // Attached after startCall(), so that requests raised while setting up the starting status are
    // not counted.
    QSignalSpy requests(call(), &HxCallMessageInterface::signalSetCallSdkRequest);
    perform(event);
    // A check of the call, then the report: once both are answered, the
    // reports are all there will be (an empty list would match at once).
    QTRY_COMPARE_WITH_TIMEOUT(repliesInFlight(), 0, 15000);
    QCOMPARE(reports(), reported);
    QTRY_COMPARE(published(), sent);
    QCOMPARE(f.kernel->callStatus(), to);
    int gotOvers = 0;
    // Only an exact over request with empty content counts; other requests to the media side do
    // not disturb the number.
    for (const QList<QVariant> &args : requests)
        gotOvers += args.at(0).toMap() == QVariantMap {{"type", "over"}, {"content", ""}} ? 1 : 0;
    QCOMPARE(gotOvers, overs);
    // The call mark follows the state.
    const bool onCall = to == "call_connecting" || to == "call_connected";
    // Row 0 is s1, the first student added by init().
    QCOMPARE(students()->at(0)->isCall(), onCall ? 1 : 0);
    // Every end of a call stops the time limit; only an accepted invitation starts it.
    QCOMPARE(call()->isConnectTimerActive(), event == "accept" && from == "call_connecting");
}

// Leaves an accepted call without an answer and lets the real timer run out, where stateTable()
// calls slotTimeout() itself. The status must stay call_connecting until then.
void tst_ChatStage::connectTimeoutEndsTheCall()
{
    startCall("call_connecting");
    QSignalSpy requests(call(), &HxCallMessageInterface::signalSetCallSdkRequest);
    perform("accept");
    QVERIFY(call()->isConnectTimerActive());
    // The wait has to be longer than the call's own time limit; whoever raises that limit must
    // raise this too.
    QTRY_COMPARE_WITH_TIMEOUT(f.kernel->callStatus(), "call_disconnected", 35000);
    QCOMPARE(requests.last().at(0).toMap(), (QVariantMap {{"type", "over"}, {"content", ""}}));
    // A lone 0: no 1 was reported, because the call was never answered.
    QTRY_COMPARE(reports(), QList<int> {0});
}

// A report is preceded by a check of the call on record. A start report names the current caller
// whatever the record says, so "start, one on record" posts Wang, not Li. An end report names the
// recorded student, so it posts Li and s7, and nothing when no call is active. If the check fails
// or its data are malformed, nothing is posted.
void tst_ChatStage::statusReports_data()
{
    QTest::addColumn<int>("isCall");
    QTest::addColumn<HxTestHttpResponse>("check");
    QTest::addColumn<QJsonObject>("posted"); // empty: nothing posted
    const QJsonObject handing {{"student_uuid", "s7"}, {"student_nickname", "Li"}};
    const QJsonObject ours {{"call_status", 1}, {"nickname", "Wang"}, {"uuid", "s1"}};
    QTest::newRow("start, none on record") << 1 << envelope(QJsonObject {{"active", false}}) << ours;
    QTest::newRow("end, none on record") << 0 << envelope(QJsonObject {{"active", false}}) << QJsonObject();
    QTest::newRow("start, one on record")
        << 1 << envelope(QJsonObject {{"active", true}, {"handing", handing}}) << ours;
    QTest::newRow("end names the one on record")
        << 0 << envelope(QJsonObject {{"active", true}, {"handing", handing}})
        << QJsonObject {{"call_status", 0}, {"nickname", "Li"}, {"uuid", "s7"}};
    QTest::newRow("on record without handing")
        << 1 << envelope(QJsonObject {{"active", true}, {"handing", 3}}) << QJsonObject();
    QTest::newRow("no active") << 1 << envelope(QJsonObject()) << QJsonObject();
    QTest::newRow("data an array") << 1 << envelope(QJsonArray {1}) << QJsonObject();
    QTest::newRow("check fails") << 1 << envelope(QJsonObject(), 403) << QJsonObject();
}

void tst_ChatStage::statusReports()
{
    QFETCH(int, isCall);
    QFETCH(HxTestHttpResponse, check);
    QFETCH(QJsonObject, posted);
    // Takes the place of the route from init(), which has s1 on record.
    f.m_web.addRoute("GET", "/api/v1/check_calling", check);
    startCall("call_connecting");
    HxTestLogCapture log;
    // The integer form of slotSendMessage() makes a report; the string forms used elsewhere send
    // call or RTC messages.
    call()->slotSendMessage(isCall);
    QVERIFY(f.m_web.waitForRequests(1));
    // The report follows the answer to the check, so only when nothing is open any more does an
    // empty list of posts mean that none will come.
    QTRY_COMPARE_WITH_TIMEOUT(repliesInFlight(), 0, 15000);
    if (check.body.contains("403"))
        QCOMPARE(log.count("httpGet api/v1/check_calling failed: 403"), 1);
    const QList<HxTestHttpRequest> posts = f.m_web.requests("POST", "/api/v1/set_call");
    QCOMPARE(posts.size(), posted.isEmpty() ? 0 : 1);
    if (!posted.isEmpty())
        QCOMPARE(QJsonDocument::fromJson(posts.first().body).object(), posted);
    // Not the active pusher: the tip instead of a report; the plain form reports anyway.
    f.m_web.clearRequests();
    f.kernel->setActivePusher("t2");
    QSignalSpy tip(f.kernel.get(), &HxChatKernel::callTip);
    call()->slotSendMessage(isCall);
    // The refused report gives its tip at once. The single check counted further down must then
    // come from slotSendCallStatusMessage(), which shows that the refused one did not even ask.
    QCOMPARE(tip.size(), 1);
    call()->slotSendCallStatusMessage(isCall);
    QVERIFY(f.m_web.waitForRequests(1));
    QCOMPARE(f.m_web.requests("GET", "/api/v1/check_calling").size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(repliesInFlight(), 0, 15000);
    QCOMPARE(f.m_web.requests("POST", "/api/v1/set_call").size(), posted.isEmpty() ? 0 : 1);
}

// The check takes 200 ms, so the caller changes from s1 to s2 while the first report still waits
// for its answer. The name and ID must be taken when slotSendMessage() is called; read only at the
// answer, both reports would say s2.
void tst_ChatStage::reportKeepsItsFieldsWhenAnotherFollows()
{
    f.m_web.addRoute("GET", "/api/v1/check_calling",
                     envelope(QJsonObject {{"active", false}}).withDelay(200));
    startCall("call_connecting");
    call()->slotSendMessage(1);
    f.kernel->setCallerName("Zhao");
    f.kernel->setCallerID("s2");
    call()->slotSendMessage(1);
    QTRY_COMPARE(f.m_web.requests("POST", "/api/v1/set_call").size(), 2);
    QStringList uuids;
    for (const HxTestHttpRequest &request : f.m_web.requests("POST", "/api/v1/set_call"))
        uuids << QJsonDocument::fromJson(request.body).object().value("uuid").toString();
    // Sorted because the order in which the two reports arrive is not what is tested.
    uuids.sort();
    QCOMPARE(uuids, (QStringList {"s1", "s2"}));
}

void tst_ChatStage::httpDns_data()
{
    QTest::addColumn<HxTestHttpResponse>("answer");
    QTest::addColumn<QString>("address");
    QTest::newRow("one") << HxTestHttpResponse::json(QJsonObject {{"ips", QJsonArray {"127.0.0.1"}}})
                         << "127.0.0.1";
    QTest::newRow("two") << HxTestHttpResponse::json(
        QJsonObject {{"ips", QJsonArray {"127.0.0.1", "127.0.0.3"}}})
                         << "127.0.0.2";
    QTest::newRow("none") << HxTestHttpResponse::json(QJsonObject {{"ips", QJsonArray()}}) << "127.0.0.2";
    QTest::newRow("garbage") << HxTestHttpResponse(200, "{{{") << "127.0.0.2";
    // These are the wildcard and separator characters of MQTT topics. As the address becomes a
    // topic, such a text must not get through.
    QTest::newRow("no address") << HxTestHttpResponse::json(QJsonObject {{"ips", QJsonArray {"#/+"}}})
                                << "127.0.0.2";
    QTest::newRow("refused") << HxTestHttpResponse() << "127.0.0.2";
}

void tst_ChatStage::httpDns()
{
    QFETCH(HxTestHttpResponse, answer);
    QFETCH(QString, address);
    m_dns.addRoute("GET", "/100000/d", answer);
    // Drops the request made by the kernel from init(), so that the first one recorded belongs to
    // the kernel built below.
    m_dns.clearRequests();
    const bool refused = QString(QTest::currentDataTag()) == "refused";
    if (refused)
        m_dns.stop();
    // The system resolver's answer for the host, when the resolver gives none.
    qputenv("HX_RTC_SERVER_HOST", "127.0.0.2");
    f.newKernel();
    qputenv("HX_RTC_SERVER_HOST", "rtc.invalid");
    f.kernel->setCallerID("s1");
    // Sent without waiting for the lookup: the message is kept and published once on the topic of
    // whichever address is found.
    call()->slotSendMessage(QStringLiteral("join"), QString());
    QTRY_COMPARE(call()->rtcServerAddress(), address);
    QTRY_COMPARE(f.m_peer.messages(address).size(), 1);
    if (refused) {
        // Started again for the rows and tests that follow; newKernel() picks up the port it then
        // has.
        QVERIFY(m_dns.start());
    } else {
        const HxTestHttpRequest request = m_dns.requests().first();
        QCOMPARE(request.url().toString(), "/100000/d?host=127.0.0.2");
        // The resolver is not the web API, so the Authorization header must not go along with the
        // query.
        QVERIFY(!request.hasHeader("Authorization"));
    }
}

void tst_ChatStage::noAddressDropsTheRtcMessages()
{
    m_dns.addRoute("GET", "/100000/d", HxTestHttpResponse::json(QJsonObject {{"ips", QJsonArray()}}));
    // The fixture's own function and not this class's newKernel(): the environment is already
    // right from init(), so only the active pusher has to be set again.
    f.newKernel();
    f.kernel->setActivePusher("t1");
    HxTestLogCapture log;
    call()->slotSendMessage(QStringLiteral("join"), QString());
    call()->slotSendMessage(QStringLiteral("offer"), R"({"sdp":"v=0"})");
    // The long limit leaves the system's resolver time to give up on the name.
    QTRY_COMPARE_WITH_TIMEOUT(log.count("RTC messages dropped"), 1, 15000);
    QVERIFY(log.matching("RTC messages dropped").first().contains("2 RTC messages dropped"));
    QCOMPARE(call()->rtcServerAddress(), QString());
    QCOMPARE(published(), QStringList());
}

// Payloads with missing data, fields of the wrong type, or no JSON object at all. They arrive on
// the topic of real call messages and must leave the running call as it is.
void tst_ChatStage::badCallMessages_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("apply without data") << QByteArray(R"({"path":"call/apply"})");
    QTest::newRow("accept, data a number") << QByteArray(R"({"path":"call/accept","data":3})");
    QTest::newRow("refuse, fid a number") << QByteArray(R"({"path":"call/refuse","data":{"fid":1}})");
    QTest::newRow("over, fid an object") << QByteArray(R"({"path":"call/over","data":{"fid":{}}})");
    QTest::newRow("status of odd types")
        << QByteArray(R"({"path":"call/status","data":{"uuid":[],"call_status":"x"}})");
    QTest::newRow("unpub without data") << QByteArray(R"({"path":"rtcserver/unpub"})");
    QTest::newRow("offer, sdp a list")
        << QByteArray(R"({"path":"rtcserver/offer","data":{"rid":"r2","sdp":[1]}})");
    QTest::newRow("not json") << QByteArray(R"({"path":"call/accept","data":)");
    QTest::newRow("not an object") << QByteArray(R"(["call/over"])");
}

void tst_ChatStage::badCallMessages()
{
    QFETCH(QByteArray, payload);
    startCall("call_connected");
    QSignalSpy requests(call(), &HxCallMessageInterface::signalSetCallSdkRequest);
    QVERIFY(f.m_peer.publish(stage, payload, 1));
    // Works as a probe: call_disconnected can result only if the bad message did not end the call
    // beforehand, and it proves that the client still handles events.
    perform("timeout"); // then a known event, which still works
    QCOMPARE(f.kernel->callStatus(), "call_disconnected");
    // The one request is the over caused by the time-out, so the bad message produced none.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(studentIds(), (QStringList {"s1", "s2"}));
    QCOMPARE(students()->at(0)->isHandsup(), 0);
}

QTEST_MAIN(tst_ChatStage)
#include "tst_chatstage.moc"
