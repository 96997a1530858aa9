// The sign-in back-end against the classroom server peer: the requests the
// server receives, the action values around each of them, what the replies
// and the room's messages change, and the sign_end a destroyed object sends.
#include "hxclassroomtest.h"

#include <hxregistrationobj.h>
#include <hxstudentmember.h>
#include <hxtestclassroomserver.h>
#include <hxtestlogcapture.h>

#include <QJsonArray>
#include <QSignalSpy>

using Json = QJsonObject;
using Action = HxRegistrationObj::ActionType;

// The tests share one server, and an answer set with answer() can outlast the test that set it, so
// each test sets the answers it depends on. An object left with isRegistering true posts a
// sign_end when it goes out of scope, which is why several tests clear the flag at their end.
class tst_HxRegistrationObj : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test and each data row.
    void init();

    void requests_data();
    void requests();
    void startAndEndReplies();
    void sendCountReply_data();
    void sendCountReply();
    void recordReply();
    void recordOfWrongTypeKeepsMembers();
    void messages_data();
    void messages();
    void destroyedWhileRegisteringEndsIt();
    void destroyedWhenIdleSendsNothing();

private:
    // Hands hxtest::roomIsHeard a way to publish a probe message. Its path is not one of the
    // object's paths, so the probe changes no count and adds no "mqttreceived" line.
    bool roomIsHeard()
    {
        return hxtest::roomIsHeard([this] { m_server.publish("test/probe", Json {{"n", 1}}); });
    }
    // Lets a data row name the request to make.
    void call(HxRegistrationObj &object, const QString &operation);

    HxTestClassroomServer m_server;
};

void tst_HxRegistrationObj::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    // The server has to be started first, because its address, broker port and topic are passed on
    // here. This must also come before any HxRegistrationObj is made, since its constructor
    // already uses the message service.
    hxtest::pointServicesAt(m_server.webBaseUrl(), m_server.brokerPort(), m_server.roomTopic());
    QVERIFY(roomIsHeard());
}

void tst_HxRegistrationObj::init()
{
    // Several tests compare exact request counts, so requests from an earlier row must not be
    // counted.
    m_server.http().clearRequests();
}

// Any name other than "begin", "end" or "count" asks for the record, so a misspelt name would not
// be noticed here.
void tst_HxRegistrationObj::call(HxRegistrationObj &object, const QString &operation)
{
    if (operation == "begin")
        object.beginRegister();
    else if (operation == "end")
        object.endRegister();
    else if (operation == "count")
        object.getSendRegisteredCountFromServer();
    else
        object.getRegisteredStuListFromServer();
}

void tst_HxRegistrationObj::requests_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    // The odd ActionType value while the request is under way; the test derives the even one as
    // sent + 1.
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("ok");

    const struct
    {
        const char *operation;
        const char *method;
        const char *path;
        Json body;
        int sent;
    } requests[] = {
        {"begin", "POST", "api/v1/sign_start", Json {{"is_start", "1"}}, 1},
        {"end", "POST", "api/v1/sign_end", Json {{"is_end", "1"}}, 3},
        {"count", "GET", "api/v1/sign_in", Json(), 5},
        {"record", "GET", "api/v1/sign_list", Json(), 7},
    };
    for (const auto &r : requests) {
        // Each request gives two rows, such as "begin answered" and "begin failed", so four
        // requests make eight rows.
        for (bool ok : {true, false})
            QTest::addRow("%s %s", r.operation, ok ? "answered" : "failed")
                << r.operation << QByteArray(r.method) << r.path << r.body << r.sent << ok;
    }
}

// Odd while under way, the next even value once answered, whatever the answer.
void tst_HxRegistrationObj::requests()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, sent);
    QFETCH(bool, ok);
    // The record reply must carry an array, since handleRecordReply reports an object as a failure
    // even with status 200. The other three handlers read an object, and an empty one is enough
    // for them.
    m_server.answer(
        method, path,
        ok ? m_server.envelope(path.endsWith("list") ? QJsonValue(QJsonArray()) : QJsonValue(Json()))
           : m_server.envelope(Json(), 403, "denied"));
    HxRegistrationObj object;
    QList<int> actions;
    // Collects the values in the order of the signals. The list is destroyed before the object,
    // which works because the object's destructor stores its action without emitting.
    connect(&object, &HxRegistrationObj::actionTypeChanged, [&] { actions << object.actionType(); });
    QSignalSpy begun(&object, &HxRegistrationObj::sigBeginRegisterFinsihed);
    QSignalSpy ended(&object, &HxRegistrationObj::sigEndRegisterFinished);
    QSignalSpy counted(&object, &HxRegistrationObj::sigGetSendRegisteredCountFinished);
    QSignalSpy listed(&object, &HxRegistrationObj::sigGetRegisteredStuFinished);
    call(object, operation);
    // Checked without running the event loop, so the reply cannot have been handled yet.
    QCOMPARE(int(object.actionType()), sent);
    // The sum is 1 as soon as one of the four finished signals has come. The long timeout leaves
    // room for the repeated requests of a failed row.
    QTRY_COMPARE_WITH_TIMEOUT(begun.count() + ended.count() + counted.count() + listed.count(), 1, 10000);
    // For "end" this is 3 and then 4, in failed rows too.
    QCOMPARE(actions, (QList<int> {sent, sent + 1}));
    // A failed request reaches the server six times before the object hears of the failure, while
    // an answered one is sent once. The server records paths with a leading slash, which the rows
    // leave out.
    QCOMPARE(m_server.http().requestCount(method, "/" + path), ok ? 1 : 6);
    const HxTestHttpRequest request = m_server.http().lastRequest();
    if (method == "POST") {
        QCOMPARE(m_server.bodies(method, path).last(), body);
        // The flags are strings, not numbers.
        QVERIFY(m_server.bodies(method, path).last().begin()->isString());
    } else {
        QVERIFY(request.body.isEmpty());
    }
    // The spies that stayed empty are skipped. In all four signals the first argument is the
    // success flag and the last one the error text, so one loop fits them.
    for (QSignalSpy *spy : {&begun, &ended, &counted, &listed}) {
        if (spy->count()) {
            QCOMPARE(spy->first().first().toBool(), ok);
            // The error text is always empty.
            QVERIFY(spy->first().last().toString().isEmpty());
        }
    }
    // Not ending this sign-in when the object goes: it would reach the next row.
    object.setIsRegistering(false);
}

void tst_HxRegistrationObj::startAndEndReplies()
{
    // The counts differ so that 4 can only come from the start reply and 9 from the end reply.
    m_server.answer("POST", "api/v1/sign_start", Json {{"count", 4}});
    m_server.answer("POST", "api/v1/sign_end", Json {{"count", 9}});
    HxRegistrationObj object;
    QSignalSpy registering(&object, &HxRegistrationObj::isRegisteringChanged);
    HxTestLogCapture log;
    object.beginRegister();
    // The count can be compared right after this wait, because handleBeginReply sets it before the
    // flag.
    QTRY_VERIFY(object.isRegistering());
    QCOMPARE(object.registeredCount(), 4);
    object.endRegister();
    QTRY_VERIFY(!object.isRegistering());
    QCOMPARE(object.registeredCount(), 9);
    // One change to true and one to false.
    QCOMPARE(registering.count(), 2);
    // One line from each of the two replies. The five spaces are four from the logged text and one
    // added by the debug stream.
    QCOMPARE(log.count("D Hx.RegistrationObj body data is:     200"), 2);

    // A failed end leaves the sign-in running (and its count).
    object.beginRegister();
    QTRY_VERIFY(object.isRegistering());
    // Replaces the earlier answer for sign_end, so the next end fails.
    m_server.answer("POST", "api/v1/sign_end", HxTestHttpResponse(500));
    QSignalSpy ended(&object, &HxRegistrationObj::sigEndRegisterFinished);
    object.endRegister();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
    QVERIFY(object.isRegistering());
    // This 4 comes from the second start; the failed end has not touched it.
    QCOMPARE(object.registeredCount(), 4);
    // The handler logs the status it was given, and for the server's 500 that is 900.
    QCOMPARE(log.count("D Hx.RegistrationObj endRegister statusCode:     900"), 1);
    object.setIsRegistering(false);
}

// Covers both forms of "sign": an object with a round while a sign-in runs, and an array of past
// ones otherwise.
void tst_HxRegistrationObj::sendCountReply_data()
{
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("active");
    QTest::newRow("running, third") << Json {{"active", true}, {"sign", Json {{"round", 3}}}} << 3 << true;
    QTest::newRow("two held") << Json {{"active", false}, {"sign", QJsonArray {Json(), Json()}}} << 2
                              << false;
    QTest::newRow("none held, no sign") << Json {{"active", false}} << 0 << false;
    QTest::newRow("empty") << Json() << 0 << false;
    // An array read as an object is empty, so the round is 0 although the array has one element.
    // While active, the length is not used.
    QTest::newRow("active without round") << Json {{"active", true}, {"sign", QJsonArray {1}}} << 0 << true;
}

void tst_HxRegistrationObj::sendCountReply()
{
    QFETCH(QJsonObject, data);
    QFETCH(int, count);
    QFETCH(bool, active);
    m_server.answer("GET", "api/v1/sign_in", data);
    HxRegistrationObj object;
    // A start value that no row expects, so that a row expecting 0 shows that the reply really
    // wrote it.
    object.setSendRegisteredCount(77);
    QSignalSpy counted(&object, &HxRegistrationObj::sigGetSendRegisteredCountFinished);
    HxTestLogCapture log;
    object.getSendRegisteredCountFromServer();
    QTRY_COMPARE(counted.count(), 1);
    // Compares the success and active flags and leaves out the third argument, the error text.
    QCOMPARE(counted.first().mid(0, 2), (QVariantList {true, active}));
    QCOMPARE(object.sendRegisteredCount(), count);
    QCOMPARE(object.isRegistering(), active);
    // The logged text begins and ends with a space of its own and the stream adds another, hence
    // the double spaces.
    QCOMPARE(log.count(QStringLiteral("D Hx.RegistrationObj  send count is  %1").arg(count)), 1);
    object.setIsRegistering(false);
}

// Follows a record from the server's JSON to the rows of the model, then replaces it by a shorter
// one.
void tst_HxRegistrationObj::recordReply()
{
    m_server.answer("GET", "api/v1/sign_list",
                    QJsonArray {Json {{"room_num", "R1"},
                                      {"nickname", "Ann"},
                                      {"uuid", "u1"},
                                      {"role", "student"},
                                      {"system_type", "windows"}},
                                // A room number sent as a number reads as empty.
                                Json {{"room_num", 12}, {"nickname", "Bo"}, {"uuid", "u2"}},
                                "not an object"});
    HxRegistrationObj object;
    // Fetched before the request and used to the end, which relies on the object keeping one model
    // for life.
    auto *model = object.registeredStuModel();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy listed(&object, &HxRegistrationObj::sigGetRegisteredStuFinished);
    HxTestLogCapture log;
    object.getRegisteredStuListFromServer();
    // Written with plain qDebug, so it is in the default category. It is logged during the call
    // itself, so no wait is needed.
    QCOMPARE(log.count("D default getRegisteredStuListFromServer Action_getRegisterRecord"), 1);
    QTRY_COMPARE(listed.count(), 1);
    QCOMPARE(listed.first().first().toBool(), true);
    QCOMPARE(log.count("D Hx.RegistrationObj getRegisteredStuListFromServer body data is:     200"), 1);
    QCOMPARE(model->rowCount(), 3);
    // The members are appended one by one, so three elements give three insertions rather than one
    // of three rows.
    QCOMPARE(inserted.count(), 3);
    const auto member
        = [&](int row) { return model->data(model->index(row, 0), Qt::UserRole + 2).value<QObject *>(); };
    QCOMPARE(member(0)->property("roomNumber").toString(), QStringLiteral("R1"));
    QCOMPARE(member(0)->property("nickName").toString(), QStringLiteral("Ann"));
    QCOMPARE(member(0)->property("role").toString(), QStringLiteral("student"));
    QCOMPARE(member(0)->property("systemType").toString(), QStringLiteral("windows"));
    QCOMPARE(member(1)->property("roomNumber").toString(), QString());
    QCOMPARE(member(1)->property("uuid").toString(), QStringLiteral("u2"));
    // The third element was a plain string: it still gets a row, with empty texts.
    QCOMPARE(member(2)->property("nickName").toString(), QString());

    // A second record replaces the first, deleting its members.
    QPointer<QObject> first = member(0);
    m_server.answer("GET", "api/v1/sign_list", QJsonArray {Json {{"nickname", "Cy"}}});
    object.getRegisteredStuListFromServer();
    QTRY_COMPARE(listed.count(), 2);
    QCOMPARE(model->rowCount(), 1);
    QVERIFY(!first);
}

void tst_HxRegistrationObj::recordOfWrongTypeKeepsMembers()
{
    m_server.answer("GET", "api/v1/sign_list", QJsonArray {Json {{"nickname", "Ann"}}});
    HxRegistrationObj object;
    QSignalSpy listed(&object, &HxRegistrationObj::sigGetRegisteredStuFinished);
    object.getRegisteredStuListFromServer();
    QTRY_COMPARE(listed.count(), 1);
    // The same path now answers with an object where an array is expected.
    m_server.answer("GET", "api/v1/sign_list", Json {{"nickname", "Bo"}});
    object.getRegisteredStuListFromServer();
    QTRY_COMPARE(listed.count(), 2);
    QCOMPARE(listed.last().first().toBool(), false);
    // The row from the first record is still there, although the second request was reported as
    // failed.
    QCOMPARE(object.registeredStuModel()->rowCount(), 1);
    // The action still moves to its finished value, because replied() runs before the data is
    // looked at.
    QCOMPARE(int(object.actionType()), int(HxRegistrationObj::Action_getRegisterRecordFinish));
}

// The object starts from a count of 5 in each row, so an expected 5 means that the message changed
// nothing. The last column tells whether onMessage should log the message.
void tst_HxRegistrationObj::messages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("logged");
    QTest::newRow("count") << "live/sign" << Json {{"count", 12}} << 12 << true;
    QTest::newRow("without count") << "live/sign" << Json {{"round", 2}} << 0 << true;
    // Logged although ignored, since the log line comes before the check for empty data.
    QTest::newRow("empty data") << "live/sign" << Json() << 5 << true;
    QTest::newRow("start message") << "live/sign_start" << Json {{"count", 12}} << 5 << true;
    QTest::newRow("end message") << "live/sign_end" << Json {{"count", 12}} << 5 << true;
    // The path starts like "live/sign" but has to match in full, so it is neither logged nor
    // counted.
    QTest::newRow("other path") << "live/signs" << Json {{"count", 12}} << 5 << false;
}

void tst_HxRegistrationObj::messages()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, data);
    QFETCH(int, count);
    QFETCH(bool, logged);
    HxRegistrationObj object;
    QCOMPARE(object.paths(), (QStringList {"live/sign_start", "live/sign_end", "live/sign"}));
    object.setRegisteredCount(5);
    HxTestLogCapture log;
    m_server.publish(path, data);
    // Waits for a probe sent after the message. Without this wait, the rows that expect no change
    // would pass before the message had a chance to arrive.
    QVERIFY(roomIsHeard());
    QCOMPARE(object.registeredCount(), count);
    QCOMPARE(log.count("D Hx.RegistrationObj mqttreceived: "), logged ? 1 : 0);
}

// The window is gone, and with it the object; the server still hears the end
// of the sign-in, however late it answers, and nothing handles that answer.
void tst_HxRegistrationObj::destroyedWhileRegisteringEndsIt()
{
    m_server.answer("POST", "api/v1/sign_start", Json {{"count", 1}});
    // The delay makes sure that the object is long gone when the answer comes.
    m_server.answer("POST", "api/v1/sign_end",
                    HxTestClassroomServer::envelope(Json {{"count", 3}}).withDelay(1500));
    // Made with new so that the test can choose the moment of destruction.
    auto *object = new HxRegistrationObj;
    QSignalSpy ended(object, &HxRegistrationObj::sigEndRegisterFinished);
    object->beginRegister();
    QTRY_VERIFY(object->isRegistering());
    // Started after the begin reply has been handled, so a "body data is:" line in it could only
    // come from a later reply.
    HxTestLogCapture log;
    delete object;
    QCOMPARE(log.count("D default HxRegistrationObj::~HxRegistrationObj"), 1);
    QTRY_COMPARE(m_server.bodies("POST", "api/v1/sign_end").size(), 1);
    QCOMPARE(m_server.bodies("POST", "api/v1/sign_end").first(), (Json {{"is_end", "1"}}));
    // Long enough for the late answer to arrive and be dropped.
    QTest::qWait(2500);
    // The 2500 ms wait outlasts the 1500 ms delay by a second. One request means that the slow
    // answer did not cause a second sign_end.
    QCOMPARE(m_server.http().requestCount("POST", "/api/v1/sign_end"), 1);
    QCOMPARE(log.count("body data is:"), 0);
}

void tst_HxRegistrationObj::destroyedWhenIdleSendsNothing()
{
    {
        // The inner block destroys the object before the wait below.
        HxRegistrationObj object;
    }
    // Nothing signals that a request was not sent, so the test gives a stray one some time to
    // reach the server before it counts.
    QTest::qWait(300);
    QCOMPARE(m_server.http().requestCount(), 0);
}

// Runs with a core application, without a display: the event loop is enough for the network and
// the queued calls.
QTEST_GUILESS_MAIN(tst_HxRegistrationObj)
#include "tst_hxregistrationobj.moc"
