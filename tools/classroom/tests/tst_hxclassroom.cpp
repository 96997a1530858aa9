// The local classroom stack against its real peers: every web API route the
// client and its classroom plugins call, with the MQTT confirmation a
// classroom server sends; the calls the server hears of; the broker's access
// list per role; and the broker's store across a restart.
#include "hxclassroom.h"

#include <mmqclient.h>
#include <mmqmessage.h>

#include <hxtestmqttclient.h>
#include <hxtestutils.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The confirmation name, such as "call/handsup", that waitForPath compares. A payload that is not
// a JSON object, like the "marker" of brokerRights, yields an empty string instead of an error.
QString pathOf(const HxTestMqttMessage &message)
{
    return QJsonDocument::fromJson(message.payload).object().value("path").toString();
}

// As with pathOf, a missing or non-object "data" gives an empty object, so a field read from it
// takes its default and the comparison in the test decides.
QJsonObject dataOf(const HxTestMqttMessage &message)
{
    return QJsonDocument::fromJson(message.payload).object().value("data").toObject();
}

} // namespace

// The tests share one running room, one signed-in teacher and one broker connection, and Qt Test
// runs the slots in the order declared. State therefore carries over from one test to the next:
// what a route changed stays changed, and m_teacher keeps collecting messages.
class tst_HxClassroom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lessonRoutes_data();
    void lessonRoutes();
    void everyRouteTheClientCallsIsServed();
    void theServerHearsOfEachCall();
    void brokerRights_data();
    void brokerRights();
    void strangersAreRefused();
    void aSecondSignInDropsNobody();
    // Stays last: the restart cuts m_teacher's connection too, and aSecondSignInDropsNobody
    // requires that connection to be up.
    void brokerRestartLosesNoQueuedMessage();

private:
    // The envelope of the answer: {"code", "msg", "data"}.
    QJsonObject call(const QByteArray &method, const QString &path, const QJsonObject &body = {});
    // Returns the access token, or an empty string when the sign-in fails. It leaves m_token as it
    // was, so the caller decides whether the new token becomes the one that call() sends.
    QString signIn(const QString &teacher, const QString &passCode, const QString &uuid);
    // The first message on the room's topics with this path since `from`.
    bool waitForPath(HxTestMqttClient &client, const QString &path, int from, HxTestMqttMessage *found = nullptr);

    // Declared before m_teacher, so it is destroyed after it: members go in reverse order, and the
    // client is gone before the stack it is connected to. The name and pass code are the ones
    // initTestCase signs in with.
    HxClassroom m_room {QStringLiteral("demo"), QStringLiteral("123456")};
    QNetworkAccessManager m_web;
    // The token of "demo", set once in initTestCase. It serves both as the web API's bearer token
    // and, behind the prefix "bearer ", as the broker password for the user m_uuid.
    QString m_token;
    const QString m_uuid = QStringLiteral("teacher-one");
    HxTestMqttClient m_teacher {QStringLiteral("teacher-one")};
};

// The order matters: the stack must run before the sign-in, and the sign-in must yield a token
// before the broker accepts the teacher, whose password is made from it. If a check fails here, Qt
// Test skips the test functions.
void tst_HxClassroom::initTestCase()
{
    // The second teacher signs in only in aSecondSignInDropsNobody, while the first is already
    // connected.
    m_room.addTeacher(QStringLiteral("demo2"), QStringLiteral("654321"));
    QVERIFY2(m_room.start(), qPrintable(m_room.errorString()));
    m_token = signIn(QStringLiteral("demo"), QStringLiteral("123456"), m_uuid);
    QVERIFY(!m_token.isEmpty());
    m_teacher.setCredentials(m_uuid, QStringLiteral("bearer ") + m_token);
    QCOMPARE(m_teacher.connectToBroker(m_room.brokerPort()), 0);
    // Both topics are subscribed once for the whole run, so waitForPath finds a confirmation
    // whichever of the two the stack sends it on.
    for (const QString &topic : {QStringLiteral("sys_"), QStringLiteral("chat_")})
        QVERIFY(m_teacher.subscribe(topic + m_room.room(), 2));
}

QString tst_HxClassroom::signIn(const QString &teacher, const QString &passCode, const QString &uuid)
{
    const QString saved = m_token;
    // With an empty token call() leaves out the Authorization header, so a second sign-in is not
    // sent in the name of the teacher who is already in.
    m_token.clear();
    const QJsonObject answer
        = call("POST", QStringLiteral("api/v1/users"),
               QJsonObject {{"nickname", teacher}, {"password", passCode}, {"uuid", uuid}});
    m_token = saved;
    return answer.value("data").toObject().value("access_token").toString();
}

// Sends one request and runs the event loop until the answer is there. If none comes within 20
// seconds, the result is an empty object, whose "code" reads as 0 and so fails a comparison with
// 200.
QJsonObject tst_HxClassroom::call(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    // The path has no leading slash, so it is resolved relative to the base URL, and a query in
    // it, as in "api/v1/questions?page=1", is kept as a query.
    QNetworkRequest request(QUrl(m_room.webBaseUrl()).resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!m_token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    // For GET and DELETE the body argument is ignored; other methods send it as JSON, an empty
    // object if the caller gave none.
    QNetworkReply *reply = m_web.sendCustomRequest(
        request, method, method == "GET" || method == "DELETE" ? QByteArray() : QJsonDocument(body).toJson());
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(20000))
        return {};
    // deleteLater only takes effect once control is back in the event loop, so the reply can still
    // be read on the next line.
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

// Looks again every 20 ms for up to 10 seconds. The caller takes `from` as the message count
// before it triggers the change: with 7 messages already there, the search starts at index 7, and
// an older message with the same path cannot pass for the new one. On a timeout `found` is left
// untouched.
bool tst_HxClassroom::waitForPath(HxTestMqttClient &client, const QString &path, int from,
                                  HxTestMqttMessage *found)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        const QList<HxTestMqttMessage> messages = client.messages();
        for (int i = from; i < messages.size(); ++i) {
            if (pathOf(messages.at(i)) == path) {
                if (found)
                    *found = messages.at(i);
                return true;
            }
        }
        // qWait runs the event loop, without which a client living in this thread would receive
        // nothing during the wait.
        QTest::qWait(20);
    }
    return false;
}

void tst_HxClassroom::lessonRoutes_data()
{
    // What the client sends, the key its handler reads from the answer's
    // data (empty: none; "[]": data must be an array), and the message on
    // the room's topics that confirms the change (empty: none).
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("readKey");
    QTest::addColumn<QString>("confirmation");

    // The rows run in this order against the same room, so a later one meets the state the earlier
    // ones left: a draw is started before it is ended, and a sign-in is started, answered and then
    // ended.
    QTest::newRow("server time") << QByteArray("GET") << "api/user/getTime" << QJsonObject() << "time" << "";
    QTest::newRow("chat history, students' board")
        << QByteArray("GET") << "api/user/getChats?last_id=0&size=20&sort=desc&type=1&code=123456" << QJsonObject()
        << "[]" << "";
    QTest::newRow("hands up allowed") << QByteArray("POST") << "api/v1/set_handsup"
                                      << QJsonObject {{"handsup_status", 1}} << "" << "call/handsup";
    QTest::newRow("nobody on stage") << QByteArray("GET") << "api/v1/check_calling" << QJsonObject() << "active"
                                     << "";
    QTest::newRow("questions") << QByteArray("GET") << "api/v1/questions?page=1" << QJsonObject() << "data" << "";
    QTest::newRow("announcements") << QByteArray("GET") << "api/v1/announce?page=1" << QJsonObject() << "data"
                                   << "";
    QTest::newRow("announcement made")
        << QByteArray("POST") << "api/v1/announce"
        << QJsonObject {{"content", QJsonArray {QJsonObject {{"type", "text"}, {"data", "Page 3 next"}}}}} << "id"
        << "chat/announcement_create";
    QTest::newRow("speak interval read") << QByteArray("GET") << "api/v1/banned_time" << QJsonObject()
                                         << "banned_time" << "";
    QTest::newRow("speak interval set") << QByteArray("PUT") << "api/v1/banned_time"
                                        << QJsonObject {{"banned_time", 5}} << "banned_time"
                                        << "chat/speak_interval_update";
    QTest::newRow("questions allowed read") << QByteArray("GET") << "api/v1/ask_status" << QJsonObject() << "is_ask"
                                            << "";
    QTest::newRow("questions banned") << QByteArray("PUT") << "api/v1/ask_status" << QJsonObject {{"is_ask", 0}}
                                      << "is_ask" << "chat/ban_quize_update";
    QTest::newRow("ban all") << QByteArray("PUT") << "api/v1/banned_status" << QJsonObject {{"is_banned", 1}}
                             << "is_banned" << "chat/ban_all_update";
    QTest::newRow("ban one student") << QByteArray("PUT") << "api/v1/users/stu-zhao"
                                     << QJsonObject {{"speaking_status", 1}} << "" << "chat/ban_one_update";
    // The ousted student is stu-qian; stu-zhao is needed later, when theServerHearsOfEachCall puts
    // that student on stage.
    QTest::newRow("oust a student") << QByteArray("PUT") << "api/v1/users/stu-qian" << QJsonObject {{"enabled", 1}}
                                    << "" << "chat/oust_update";
    QTest::newRow("promotion read") << QByteArray("GET") << "api/v1/operation_info" << QJsonObject()
                                    << "qqgrouptitle" << "";
    QTest::newRow("promotion saved") << QByteArray("PUT") << "api/v1/operation_info"
                                     << QJsonObject {{"qqgrouptitle", "Class group"}} << "updateTime"
                                     << "live/operation_info_update";
    QTest::newRow("draw state") << QByteArray("GET") << "api/v1/lottery" << QJsonObject() << "active" << "";
    QTest::newRow("draw started") << QByteArray("POST") << "api/v1/lottery_start"
                                  << QJsonObject {{"is_start", 1}, {"people", QJsonArray()}} << ""
                                  << "live/lottery_start";
    QTest::newRow("draw ended")
        << QByteArray("POST") << "api/v1/lottery_end"
        << QJsonObject {{"is_end", 1},
                        {"winners", QJsonArray {QJsonObject {{"nickname", "Student Zhao"}, {"uuid", "stu-zhao"}}}}}
        << "" << "live/lottery_end";
    QTest::newRow("draw history") << QByteArray("GET") << "api/v1/lottery_list" << QJsonObject() << "[]" << "";
    QTest::newRow("draw cancelled") << QByteArray("POST") << "api/v1/lottery_cancel"
                                    << QJsonObject {{"is_cancel", 1}} << "" << "live/lottery_cancel";
    // The flag is the string "1" for sign-in but the number 1 for the draw. The types belong to
    // what the client sends, so they should not be made uniform.
    QTest::newRow("sign-in started") << QByteArray("POST") << "api/v1/sign_start"
                                     << QJsonObject {{"is_start", "1"}} << "count" << "live/sign_start";
    // A GET that has an effect: reading the sign-in state also makes the stack announce sign-ins
    // on the room's topics. The appraisal start below is another GET with a confirmation.
    QTest::newRow("students sign in") << QByteArray("GET") << "api/v1/sign_in" << QJsonObject() << "active"
                                      << "live/sign";
    QTest::newRow("sign-in ended") << QByteArray("POST") << "api/v1/sign_end" << QJsonObject {{"is_end", "1"}}
                                   << "count" << "live/sign_end";
    QTest::newRow("signed-in students") << QByteArray("GET") << "api/v1/sign_list" << QJsonObject() << "[]" << "";
    // With both last columns empty, the row checks only that the envelope's code is 200.
    QTest::newRow("answer sheet state") << QByteArray("GET") << "api/v1/topic" << QJsonObject() << "" << "";
    QTest::newRow("answer sheet question")
        << QByteArray("POST") << "api/v1/topic_add"
        << QJsonObject {{"type", 1}, {"answer_list", QJsonArray {"A", "B"}}, {"right_key", QJsonArray {"A"}},
                        {"limit_i", 1}, {"limit_s", 0}, {"limited", 1}}
        << "" << "live/topic_add";
    QTest::newRow("answer sheet ended") << QByteArray("POST") << "api/v1/topic_end"
                                        << QJsonObject {{"topic_id", 1}, {"is_end", 1}} << "" << "live/topic_end";
    QTest::newRow("appraisal last") << QByteArray("GET") << "api/v1/appraise_last" << QJsonObject() << "" << "";
    QTest::newRow("appraisal started") << QByteArray("GET") << "api/v1/appraise_start" << QJsonObject() << ""
                                       << "live/appraise_start";
}

void tst_HxClassroom::lessonRoutes()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(QString, readKey);
    QFETCH(QString, confirmation);
    // Counted before the call, because call() runs the event loop and the confirmation may arrive
    // before the HTTP answer does.
    const int before = m_teacher.messages().size();
    const QJsonObject answer = call(method, path, body);
    QCOMPARE(answer.value("code").toInt(), 200);
    // An array has no keys to look up, so "[]" asks for the type alone. For other keys, data that
    // is not an object turns into an empty one and the check fails.
    if (readKey == QLatin1String("[]"))
        QVERIFY2(answer.value("data").isArray(), QJsonDocument(answer).toJson().constData());
    else if (!readKey.isEmpty())
        QVERIFY2(answer.value("data").toObject().contains(readKey), QJsonDocument(answer).toJson().constData());
    if (!confirmation.isEmpty())
        QVERIFY2(waitForPath(m_teacher, confirmation, before), qPrintable(confirmation));
}

void tst_HxClassroom::everyRouteTheClientCallsIsServed()
{
    // Every route named in the client's and the plugins' sources; a new one
    // that the stack does not serve fails here, not in a newcomer's lesson.
    const QString source = qEnvironmentVariable("HX_SOURCE_DIR");
    QVERIFY(!source.isEmpty());
    // Matches a complete double-quoted literal and captures it without the quotes.
    // "api/v1/sign_list" is found; "api/v1/questions?page=1" is not, since the name must run up to
    // the closing quote and "?" is not among its characters.
    const QRegularExpression literal(QStringLiteral("\"(api/(?:v1|user)/[A-Za-z_/]*[A-Za-z_])\""));
    QSet<QString> routes;
    for (const char *folder : {"client", "imports", "core"}) {
        QDirIterator it(source + QLatin1Char('/') + QLatin1String(folder), {"*.cpp", "*.h", "*.qml", "*.js"},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Literals in test and fuzz code are not calls of the client. The whole path is
            // examined, so a source directory that itself lies below a folder named "tests" would
            // have every file skipped.
            if (file.contains(QLatin1String("/tests/")) || file.contains(QLatin1String("/fuzz/")))
                continue;
            const QString text = QString::fromUtf8(hxtest::readFile(file));
            auto match = literal.globalMatch(text);
            while (match.hasNext())
                routes << match.next().captured(1);
        }
    }
    // Guards against an empty scan: with a wrong folder or a pattern that no longer matches,
    // `missing` would stay empty and the test would pass without having asked for anything.
    QVERIFY(routes.contains("api/v1/check_calling"));
    QStringList missing;
    for (const QString &route : qAsConst(routes)) {
        // Routes with a trailing id: the table above asks them with one.
        if (route.endsWith(QLatin1Char('/')) || route == QLatin1String("api/v1/users"))
            continue;
        // Each route is asked with GET, even one the client posts to, and only code 404 in the
        // answer's envelope counts as not served. Some of these requests act on the room, so later
        // tests must count messages from their own start.
        if (call("GET", route).value("code").toInt() == 404)
            missing << route;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

void tst_HxClassroom::theServerHearsOfEachCall()
{
    const QJsonObject idle = call("GET", "api/v1/check_calling").value("data").toObject();
    // Compared as a QJsonValue because a missing key is undefined and differs from false, whereas
    // toBool() would turn it into false and hide the gap.
    QCOMPARE(idle.value("active"), QJsonValue(false));
    const int before = m_teacher.messages().size();
    QCOMPARE(call("POST", "api/v1/set_call", {{"call_status", 1}, {"nickname", "Student Zhao"}, {"uuid", "stu-zhao"}})
                 .value("code")
                 .toInt(),
             200);
    const QJsonObject busy = call("GET", "api/v1/check_calling").value("data").toObject();
    QCOMPARE(busy.value("active"), QJsonValue(true));
    // The nickname and uuid posted to set_call come back as student_nickname and student_uuid.
    // Comparing whole objects also fails on an additional key.
    QCOMPARE(busy.value("handing").toObject(),
             (QJsonObject {{"student_uuid", "stu-zhao"}, {"student_nickname", "Student Zhao"}}));
    QCOMPARE(m_room.studentOnStage(), QStringLiteral("stu-zhao"));
    HxTestMqttMessage status;
    QVERIFY(waitForPath(m_teacher, "call/status", before, &status));
    QCOMPARE(dataOf(status).value("call_status").toInt(), 1);

    QCOMPARE(call("POST", "api/v1/set_call", {{"call_status", 0}, {"nickname", "Student Zhao"}, {"uuid", "stu-zhao"}})
                 .value("code")
                 .toInt(),
             200);
    QCOMPARE(call("GET", "api/v1/check_calling").value("data").toObject().value("active"), QJsonValue(false));
    QCOMPARE(m_room.studentOnStage(), QString());
    // Two set_call posts make two reports, and the check_calling reads between them add none. The
    // posted bodies name only the student, so the teacher in the report has to come from the
    // sign-in behind the token.
    const QList<QJsonObject> reports = m_room.callReports();
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports.first().value("teacher").toString(), m_uuid);
}

void tst_HxClassroom::brokerRights_data()
{
    QTest::addColumn<QString>("publisher"); // "server", "teacher", "student"
    QTest::addColumn<QString>("topic"); // with "ROOM" for the room id
    QTest::addColumn<QString>("reader"); // who subscribes to the topic
    QTest::addColumn<bool>("delivered");

    QTest::newRow("the server on the system topic") << "server" << "sys_ROOM" << "teacher" << true;
    QTest::newRow("a teacher on the system topic") << "teacher" << "sys_ROOM" << "student" << true;
    QTest::newRow("a student on the system topic") << "student" << "sys_ROOM" << "teacher" << false;
    QTest::newRow("a student on the manage topic") << "student" << "manage_ROOM" << "teacher" << false;
    QTest::newRow("a student chats") << "student" << "chat_ROOM" << "teacher" << true;
    // A personal topic is the user's id, an underscore and the room id, here the one of the
    // teacher m_uuid. The last row relies on the same form: the reader is stu-zhao, so stu-qian's
    // topic must stay silent.
    QTest::newRow("a student answers the teacher") << "student" << "teacher-one_ROOM" << "teacher" << true;
    QTest::newRow("the teacher calls the student") << "teacher" << "stu-zhao_ROOM" << "student" << true;
    QTest::newRow("a student reads another's topic") << "teacher" << "stu-qian_ROOM" << "student" << false;
}

void tst_HxClassroom::brokerRights()
{
    QFETCH(QString, publisher);
    QFETCH(QString, topic);
    QFETCH(QString, reader);
    QFETCH(bool, delivered);
    topic.replace(QLatin1String("ROOM"), m_room.room());
    const HxClassroom::Student zhao = m_room.students().first();
    // The client id is made from the role, and an MQTT broker drops the older of two connections
    // with the same id, so a row must name different roles as publisher and reader. "server" gets
    // no credentials, as that client is never connected.
    const auto client = [&](const QString &who) {
        auto *c = new HxTestMqttClient(who + QStringLiteral("-rights"), this);
        if (who == QLatin1String("teacher"))
            c->setCredentials(m_uuid, QStringLiteral("bearer ") + m_token);
        else if (who == QLatin1String("student"))
            c->setCredentials(zhao.id, zhao.password);
        return c;
    };
    QScopedPointer<HxTestMqttClient> from(client(publisher));
    QScopedPointer<HxTestMqttClient> to(client(reader));
    // The reader subscribes first, then a web call makes the stack publish its hands-up
    // confirmation. A row with "server" therefore works only for the topic that carries this
    // confirmation.
    if (publisher == QLatin1String("server")) {
        // The stack's own client publishes; its password stays inside.
        QCOMPARE(to->connectToBroker(m_room.brokerPort()), 0);
        QVERIFY(to->subscribe(topic, 1));
        QCOMPARE(call("POST", "api/v1/set_handsup", {{"handsup_status", 0}}).value("code").toInt(), 200);
        QCOMPARE(to->waitForMessages(1, 10000), delivered);
        return;
    }
    QCOMPARE(from->connectToBroker(m_room.brokerPort()), 0);
    QCOMPARE(to->connectToBroker(m_room.brokerPort()), 0);
    // The broker may refuse the subscription itself.
    const bool subscribed = to->subscribe(topic, 1);
    // A refused subscription is acceptable only in a row that expects no delivery.
    QVERIFY(subscribed || !delivered);
    // This must succeed in the refused rows too: the publisher is not told that its message was
    // dropped, so only the reader's side can show it.
    QVERIFY(from->publish(topic, R"({"path":"live/room_status_update","data":{"status":3}})", 1));
    if (delivered) {
        QVERIFY2(to->waitForMessages(1, 10000), qPrintable(m_room.broker().log().right(2000)));
    } else {
        // A marker on the chat topic, which both may use, proves that the
        // refused message would have arrived before it.
        QVERIFY(to->subscribe(QStringLiteral("chat_") + m_room.room(), 1));
        QVERIFY(from->publish(QStringLiteral("chat_") + m_room.room(), "marker", 1));
        QVERIFY(to->waitForMessages(1, 10000));
        // The wait above is satisfied by whichever message comes first, so a little more time is
        // given before the row's own topic is checked. Filtering by topic keeps the marker out of
        // the count.
        QTest::qWait(200);
        QCOMPARE(to->messages(topic).size(), 0);
    }
}

void tst_HxClassroom::strangersAreRefused()
{
    HxTestMqttClient anonymous(QStringLiteral("stranger"));
    // 5 is the MQTT 3.1.1 connect code for "not authorized"; 0 would mean accepted.
    QCOMPARE(anonymous.connectToBroker(m_room.brokerPort()), 5);
    HxTestMqttClient guessing(QStringLiteral("guessing"));
    // The user name is a real one that is connected at this moment, so it is the password alone
    // that gets this client refused. Its own client id keeps it from displacing m_teacher.
    guessing.setCredentials(m_uuid, QStringLiteral("bearer not-the-token"));
    QCOMPARE(guessing.connectToBroker(m_room.brokerPort()), 5);
}

void tst_HxClassroom::aSecondSignInDropsNobody()
{
    // The broker learns a new user without a restart, so the teacher who is
    // in keeps its connection.
    QVERIFY(m_teacher.isConnected());
    const QString token = signIn(QStringLiteral("demo2"), QStringLiteral("654321"), QStringLiteral("teacher-two"));
    QVERIFY(!token.isEmpty());
    HxTestMqttClient second(QStringLiteral("teacher-two"));
    second.setCredentials(QStringLiteral("teacher-two"), QStringLiteral("bearer ") + token);
    QCOMPARE(second.connectToBroker(m_room.brokerPort()), 0);
    QVERIFY(m_teacher.isConnected());
    // A disconnect may reach the client a little after the second sign-in, so the connection is
    // watched for one more second.
    QVERIFY(!m_teacher.waitForDisconnected(1000));
}

void tst_HxClassroom::brokerRestartLosesNoQueuedMessage()
{
    // The teacher as the client connects: a persistent session.
    MMQ::Client teacher;
    teacher.setPort(m_room.brokerPort());
    teacher.setClientId(QStringLiteral("teacher-one-session"));
    teacher.setUsername(m_uuid);
    teacher.setPassword("bearer " + m_token.toUtf8());
    // Without a clean session the broker keeps the subscription and the queued messages under the
    // client id while the client is away. That id must stay the same for the second connection,
    // and it differs from m_teacher's so that neither displaces the other.
    teacher.setCleanSession(false);
    QList<QByteArray> received;
    connect(&teacher, &MMQ::Client::received, this,
            [&received](const MMQ::Message &message) { received << message.payload(); });
    QSignalSpy connected(&teacher, &MMQ::Client::connected);
    QSignalSpy subscribed(&teacher, &MMQ::Client::subscribed);
    teacher.connectToHost();
    QVERIFY(connected.wait(10000));
    // Quality of service 2, because the broker delivers at the lower of the subscribed and the
    // published level.
    teacher.subscribe(QStringLiteral("sys_") + m_room.room(), 2);
    QVERIFY(subscribed.wait(10000));
    QSignalSpy disconnected(&teacher, &MMQ::Client::disconnected);
    teacher.disconnectFromHost();
    // The teacher must really be gone before the first message is published, otherwise it could be
    // delivered directly and the queue would not be tested.
    QTRY_VERIFY(disconnected.count() > 0);

    // Away: ten messages before the broker restarts, ten right after.
    HxTestMqttClient server(QStringLiteral("server-side"));
    server.setCredentials(m_uuid, QStringLiteral("bearer ") + m_token); // a teacher may write there
    QCOMPARE(server.connectToBroker(m_room.brokerPort()), 0);
    const QString topic = QStringLiteral("sys_") + m_room.room();
    // 1 + i % 2 alternates the levels: "before 0" goes out with 1, "before 1" with 2. Level 0 is
    // left out, since MQTT does not require a broker to queue it for an absent client.
    for (int i = 0; i < 10; ++i)
        QVERIFY(server.publish(topic, "before " + QByteArray::number(i), 1 + i % 2));
    QVERIFY2(m_room.broker().restart(), qPrintable(m_room.broker().errorString()));
    // The restart ended this connection as well, so it is opened again before the second half is
    // published.
    QCOMPARE(server.connectToBroker(m_room.brokerPort(), 10000), 0);
    for (int i = 0; i < 10; ++i)
        QVERIFY(server.publish(topic, "after " + QByteArray::number(i), 1 + i % 2));

    connected.clear();
    // The port was set before the restart and is not set again, so the broker has to come back on
    // the same one.
    teacher.connectToHost();
    QVERIFY(connected.wait(10000));
    // Ten before and ten after make 20. The first and last payloads then check the order and
    // expose a duplicate: had "before 3" come twice, the twentieth message would be "after 8".
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 20, 10000);
    QCOMPARE(received.first(), QByteArray("before 0"));
    QCOMPARE(received.last(), QByteArray("after 9"));
    teacher.disconnectFromHost();
}

// The network classes and the waits need an event loop but no display, so the test runs with a
// QCoreApplication.
QTEST_GUILESS_MAIN(tst_HxClassroom)
#include "tst_hxclassroom.moc"
