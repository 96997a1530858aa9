// A call to the stage through the stack's RTC signalling, between the
// simulated student (tools/classroom/hxstudent, its own process, its
// microphone a 440 Hz tone) and a teacher made of the same WebRTC library
// the client's live streams use, with the client's messages: hands up
// allowed, a hand raised, the call, the student heard, hang-up both ways.
#include <conmictoneplayer.h>
#include <hxtestcallteacher.h>
#include "hxclassroom.h"

#include <conmic.h>
#include <hxtestmqttclient.h>
#include <hxtestprocess.h>
#include <hxtestutils.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

namespace {

// A payload that is not a JSON object parses to an empty one, so later lookups give empty strings
// or 0 and a comparison fails instead of crashing.
QJsonObject parse(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, between initTestCase() and
// cleanupTestCase(). Both tests share one signed-in teacher, one student process and one MQTT
// connection, so a test has to end with the student off the stage and both handles destroyed
// before the next call().
class tst_HxClassroomCall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aHandUpIsCalledToTheStageAndHeard();
    void theStudentHangsUp();

private:
    bool post(const QString &path, const QJsonObject &body);
    // Consumes what it finds: a line matched once is not matched again. Timeouts here and in
    // waitForPath() are in milliseconds.
    bool studentSaid(const QString &line, int timeout = 20000);
    void rtc(const QString &type, QJsonObject data);
    // Consumes nothing: a message keeps matching until clearMessages(). On a timeout *data is left
    // as it was.
    bool waitForPath(const QString &topic, const QString &path, QJsonObject *data = nullptr, int timeout = 20000);
    // QVERIFY and QCOMPARE in here return from call() only, so each caller must check
    // currentTestFailed() before it goes on.
    void call();

    HxClassroom m_room {QStringLiteral("demo"), QStringLiteral("123456")};
    QNetworkAccessManager m_web;
    QTemporaryDir m_dir;
    QString m_token;
    // One id in many roles: the sign-in's uuid, the MQTT user name, the prefix of the teacher's
    // own topic and the "fid" of every message the teacher sends.
    const QString m_uuid = QStringLiteral("teacher-one");
    HxTestMqttClient m_mqtt {QStringLiteral("teacher-one")};
    HxTestProcess m_student;
    QString m_studentId;
    HxTestCallTeacher m_teacher;
    // 0 means there is no handle; cleanupTestCase() relies on this to destroy only what a failed
    // test left open.
    int m_publisher = 0;
    int m_subscriber = 0;
    // Where studentSaid() resumes its search, counted in characters of the decoded output.
    int m_seen = 0;
};

void tst_HxClassroomCall::initTestCase()
{
    // A sink is loaded into the daemon that pactl reaches, so the daemon has to be one set aside
    // for the test.
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "runs with its own PulseAudio daemon");
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_room.start(), qPrintable(m_room.errorString()));
    Initialize(&m_teacher);

    // Sign in as the client does.
    QNetworkRequest request(QUrl(m_room.webBaseUrl()).resolved(QUrl("api/v1/users")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = m_web.post(
        request, QJsonDocument(QJsonObject {{"nickname", "demo"}, {"password", "123456"}, {"uuid", m_uuid}}).toJson());
    // The event loop has not run since post(), so the spy is in place before finished can be
    // delivered.
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(20000));
    m_token = parse(reply->readAll()).value("data").toObject().value("access_token").toString();
    reply->deleteLater();
    QVERIFY(!m_token.isEmpty());
    m_mqtt.setCredentials(m_uuid, "bearer " + m_token);
    QCOMPARE(m_mqtt.connectToBroker(m_room.brokerPort()), 0);
    // Subscribed before the student starts, so nothing it sends to the teacher's topic or the
    // room's chat topic is missed.
    for (const QString &topic : {m_uuid + "_" + m_room.room(), "chat_" + m_room.room()})
        QVERIFY(m_mqtt.subscribe(topic, 1));

    // The student's microphone: a sink of its own, whose monitor it records.
    QCOMPARE(QProcess::execute("pactl", {"load-module", "module-null-sink", "sink_name=student_mic"}), 0);
    const HxClassroom::Student student = m_room.students().first();
    m_studentId = student.id;
    const QString env = m_dir.filePath("classroom.env");
    // Each arg() call fills the lowest markers still left: the first takes %1 and %2, the second
    // %3, the last %4 to %6. Adding a marker means keeping that order.
    QVERIFY(hxtest::writeFile(env, QStringLiteral("HX_DEMO_ROOM='%1'\nexport HX_RTC_SERVER_HOST='%2'\n"
                                                  "HX_CLASSROOM_BROKER_PORT='%3'\nHX_DEMO_STUDENT='%4'\n"
                                                  "HX_DEMO_STUDENT_NAME='%5'\nHX_DEMO_STUDENT_PASSWORD='%6'\n")
                                       .arg(m_room.room(), m_room.rtcTopic())
                                       .arg(m_room.brokerPort())
                                       .arg(student.id, student.nickname, student.password)
                                       .toUtf8()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // PULSE_SOURCE sets the default source for the child process only; the test's own environment
    // stays unchanged.
    environment.insert("PULSE_SOURCE", "student_mic.monitor");
    m_student.setProcessEnvironment(environment);
    m_student.setLogFile(m_dir.filePath("student.log"));
    QVERIFY(m_student.startAndWait(qEnvironmentVariable("HX_BINARY_DIR") + "/tools/hxstudent", {"--env-file", env}));
    // The tests publish to the student's topic straight away, so it must be in the room first.
    QVERIFY2(studentSaid("in room"), qPrintable(m_student.report()));
}

void tst_HxClassroomCall::cleanupTestCase()
{
    // After a good run both handles are 0 already. The second argument repeats the role given to
    // CreateRoleHandle(): 0 for the publisher, 1 for the subscriber.
    if (m_publisher)
        DestroyRoleHandle(m_publisher, 0);
    if (m_subscriber)
        DestroyRoleHandle(m_subscriber, 1);
    m_student.write("quit\n");
    QVERIFY(m_student.waitForFinished(10000));
    QCOMPARE(m_student.exitCode(), 0);
}

// Success is the "code" 200 inside the JSON body; the HTTP status is not looked at. A timeout or a
// body without that field gives false.
bool tst_HxClassroomCall::post(const QString &path, const QJsonObject &body)
{
    QNetworkRequest request(QUrl(m_room.webBaseUrl()).resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    QNetworkReply *reply = m_web.post(request, QJsonDocument(body).toJson());
    QSignalSpy done(reply, &QNetworkReply::finished);
    const bool ok = done.wait(20000) && parse(reply->readAll()).value("code").toInt() == 200;
    reply->deleteLater();
    return ok;
}

bool tst_HxClassroomCall::studentSaid(const QString &line, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout) {
        const QString output = QString::fromUtf8(m_student.output());
        // The text only has to begin a "student: " line, so "called by teacher-one" matches
        // whatever follows it on the line.
        const int at = output.indexOf("student: " + line, m_seen);
        if (at >= 0) {
            // One past the start of the match: a hit at 120 resumes at 121. Lines printed before
            // the hit are skipped for good, so callers must ask for lines in the order the student
            // prints them.
            m_seen = at + 1;
            return true;
        }
        QTest::qWait(50);
    }
    return false;
}

// These messages are flat, unlike the "call/" ones, which nest their fields under "data". The type
// "join" becomes the path "rtcserver/join". A failed publish marks the test failed but returns
// only from here.
void tst_HxClassroomCall::rtc(const QString &type, QJsonObject data)
{
    // As the client writes them: the fields beside "path".
    data.insert("path", "rtcserver/" + type);
    data.insert("rid", m_room.room());
    data.insert("fid", m_uuid);
    QVERIFY(m_mqtt.publish(m_room.rtcTopic(), QJsonDocument(data).toJson(QJsonDocument::Compact), 1));
}

bool tst_HxClassroomCall::waitForPath(const QString &topic, const QString &path, QJsonObject *data, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout) {
        // Every poll rereads all stored messages of the topic, so one that came before the wait
        // began is found too, and the first match wins.
        for (const HxTestMqttMessage &message : m_mqtt.messages(topic)) {
            const QJsonObject object = parse(message.payload);
            if (object.value("path").toString() == path) {
                if (data)
                    *data = object.value("data").toObject();
                return true;
            }
        }
        QTest::qWait(20);
    }
    return false;
}

void tst_HxClassroomCall::call()
{
    const QString mine = m_uuid + "_" + m_room.room();
    // Without this the accept, pub, offer and answer of an earlier call would satisfy the waits
    // below.
    m_mqtt.clearMessages();
    const QJsonObject apply {{"path", "call/apply"}, {"data", QJsonObject {{"rid", m_room.room()}, {"fid", m_uuid}, {"tid", m_studentId}}}};
    QVERIFY(m_mqtt.publish(m_studentId + "_" + m_room.room(), QJsonDocument(apply).toJson(QJsonDocument::Compact), 1));
    QVERIFY(studentSaid("called by " + m_uuid));
    QJsonObject accept;
    QVERIFY(waitForPath(mine, "call/accept", &accept));
    QCOMPARE(accept.value("fid").toString(), m_studentId);

    // The teacher's side, as the client's call interface drives its streams.
    rtc("join", {{"tid", m_uuid}});
    QVERIFY(waitForPath(mine, "rtcserver/join"));
    m_publisher = CreateRoleHandle("{}", &m_teacher, 0);
    m_subscriber = CreateRoleHandle("{}", &m_teacher, 1);
    QVERIFY(m_publisher && m_subscriber);
    // Set before either stream starts, so that no local SDP goes unsent. The publisher's SDP goes
    // out as an offer with the teacher's own id as "tid", the subscriber's as an answer with the
    // student's id.
    m_teacher.onChannelEvent = [this](int handle, int event, const QString &json) {
        const QJsonObject fields = parse(json.toUtf8());
        if (event != ChannelObserver::LocalSdp)
            return;
        if (handle == m_publisher)
            rtc("offer", {{"tid", m_uuid}, {"sdp", fields.value("sdp")}});
        else if (handle == m_subscriber)
            rtc("answer", {{"tid", m_studentId}, {"sdp", fields.value("sdp")}});
    };
    QCOMPARE(StartSubscribe(m_subscriber), 0);
    QCOMPARE(StartPublish(m_publisher), 0);

    // The student publishes: subscribe to it, and take its offer.
    QJsonObject pub;
    QVERIFY(waitForPath(mine, "rtcserver/pub", &pub));
    QCOMPARE(pub.value("fid").toString(), m_studentId);
    rtc("sub", {{"tid", m_studentId}, {"clientID", m_uuid}});
    QJsonObject offer;
    QVERIFY(waitForPath(mine, "rtcserver/offer", &offer));
    QCOMPARE(offer.value("fid").toString(), m_studentId);
    QByteArray sdp = QJsonDocument(QJsonObject {{"sdp", offer.value("sdp")}, {"type", "offer"}}).toJson();
    QCOMPARE(SetRemoteSdp(m_subscriber, sdp.data()), 0);
    // The student's subscriber answers the teacher's offer.
    QJsonObject answer;
    // Offer and answer may arrive in either order: the messages stay stored, so an answer that
    // came first is still found here.
    QVERIFY(waitForPath(mine, "rtcserver/answer", &answer));
    sdp = QJsonDocument(QJsonObject {{"sdp", answer.value("sdp")}, {"type", "answer"}}).toJson();
    QCOMPARE(SetRemoteSdp(m_publisher, sdp.data()), 0);
    QVERIFY(studentSaid("on stage"));

    // Reset so that only sound received from now on counts towards the threshold.
    m_teacher.heardPeak = 0;
    QTRY_VERIFY2_WITH_TIMEOUT(m_teacher.heardPeak > 3000, "the student's tone did not reach the teacher", 30000);
}

void tst_HxClassroomCall::aHandUpIsCalledToTheStageAndHeard()
{
    // Lives until the test ends, as call() listens for the tone at its very end.
    ConmicTonePlayer tone("student_mic", 440, 8000);
    QVERIFY(tone.isPlaying());
    // Not while the teacher does not allow it.
    m_student.write("hand up\n");
    QVERIFY(studentSaid("hands up are not allowed"));
    QVERIFY(post("api/v1/set_handsup", {{"handsup_status", 1}}));
    QVERIFY(studentSaid("hands up allowed"));
    m_student.write("hand up\n");
    QJsonObject hand;
    QVERIFY(waitForPath("chat_" + m_room.room(), "call/apply", &hand));
    QCOMPARE(hand.value("fid").toString(), m_studentId);

    call();
    if (QTest::currentTestFailed())
        return;

    // The teacher hangs up: the student leaves, the server tells nobody else.
    const QJsonObject over {{"path", "call/over"}, {"data", QJsonObject {{"rid", m_room.room()}, {"fid", m_uuid}, {"tid", m_studentId}}}};
    QVERIFY(m_mqtt.publish(m_studentId + "_" + m_room.room(), QJsonDocument(over).toJson(QJsonDocument::Compact), 1));
    rtc("logout", {{"tid", m_uuid}});
    QVERIFY(studentSaid("call over"));
    // std::exchange() zeroes the member before the handle is destroyed, so cleanupTestCase()
    // cannot destroy it again.
    DestroyRoleHandle(std::exchange(m_publisher, 0), 0);
    DestroyRoleHandle(std::exchange(m_subscriber, 0), 1);
}

// No hand is raised here: the call starts with the teacher's own call/apply and does not depend on
// one.
void tst_HxClassroomCall::theStudentHangsUp()
{
    ConmicTonePlayer tone("student_mic", 440, 8000);
    call();
    if (QTest::currentTestFailed())
        return;
    // Cleared before the command, so the call/over and unpub found below can only come from this
    // hang-up.
    m_mqtt.clearMessages();
    m_student.write("hang up\n");
    const QString mine = m_uuid + "_" + m_room.room();
    QVERIFY(waitForPath(mine, "call/over"));
    QJsonObject unpub;
    QVERIFY(waitForPath(mine, "rtcserver/unpub", &unpub));
    QCOMPARE(unpub.value("fid").toString(), m_studentId);
    DestroyRoleHandle(std::exchange(m_publisher, 0), 0);
    DestroyRoleHandle(std::exchange(m_subscriber, 0), 1);
}

QTEST_GUILESS_MAIN(tst_HxClassroomCall)
#include "tst_hxclassroom_call.moc"
