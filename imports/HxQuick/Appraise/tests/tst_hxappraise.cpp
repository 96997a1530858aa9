// The appraise back-end against the classroom server peer: what the two
// GETs send, what their replies give and what the start message does.
#include "hxclassroomtest.h"

#include <hxhttphandler.h>
#include <hxstartmessageinterface.h>
#include <hxtestclassroomserver.h>

#include <QJsonArray>
#include <QSignalSpy>

using Json = QJsonObject;

class tst_HxAppraise : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void lastTimeReply_data();
    void lastTimeReply();
    void lastTimeFailureEmitsNothing();
    void startReply();
    void startMessage();

private:
    // One server for all tests: an answer set in one stays until another replaces it.
    HxTestClassroomServer m_server;
};

void tst_HxAppraise::initTestCase()
{
    // The server has to run first, because its address and port are handed to the services in the
    // next step.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    hxtest::pointServicesAt(m_server.webBaseUrl(), m_server.brokerPort(), m_server.roomTopic());
    QVERIFY(hxtest::roomIsHeard([this] { m_server.publish("test/probe", Json {{"n", 1}}); }));
}

void tst_HxAppraise::init()
{
    // waitForRequests(1) and the request counts must see only the requests of the current test.
    m_server.http().clearRequests();
}

void tst_HxAppraise::lastTimeReply_data()
{
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QStringList>("results"); // empty: no signal

    QTest::newRow("a time") << QJsonValue(Json {{"create_time", "2026-12-24 09:30:00"}})
                            << QStringList {"2026-12-24 09:30:00"};
    // A list with one empty string means one signal with an empty time, unlike the empty list,
    // which means no signal.
    QTest::newRow("no earlier round") << QJsonValue(Json()) << QStringList {""};
    // toString() gives an empty string for a number; it does not convert it.
    QTest::newRow("time not a string") << QJsonValue(Json {{"create_time", 1766568600}}) << QStringList {""};
    QTest::newRow("time null") << QJsonValue(Json {{"create_time", QJsonValue()}}) << QStringList {""};
    // An array fails the handler's object check, so it returns before emitting.
    QTest::newRow("array") << QJsonValue(QJsonArray {"2026-12-24"}) << QStringList();
}

void tst_HxAppraise::lastTimeReply()
{
    QFETCH(QJsonValue, data);
    QFETCH(QStringList, results);
    m_server.answer("GET", "api/v1/appraise_last", data);
    HxHttpHandler handler;
    QSignalSpy spy(&handler, &HxHttpHandler::getLastAppraiseTimeResult);
    handler.getLastAppraiseTime();
    QVERIFY(m_server.http().waitForRequests(1));
    QCOMPARE(m_server.http().lastRequest().method, QByteArray("GET"));
    QVERIFY(m_server.http().lastRequest().body.isEmpty());
    if (results.isEmpty()) {
        // A missing signal cannot be polled for, so the test waits a while after the request has
        // arrived.
        QTest::qWait(300);
        QCOMPARE(spy.count(), 0);
    } else {
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), results.first());
    }
}

void tst_HxAppraise::lastTimeFailureEmitsNothing()
{
    // The refusal is in the reply's envelope, and its code 403 is the status the handler gets.
    m_server.answer("GET", "api/v1/appraise_last", m_server.envelope(Json(), 403, "denied"));
    HxHttpHandler handler;
    QSignalSpy spy(&handler, &HxHttpHandler::getLastAppraiseTimeResult);
    // Has to be set before the request. The test also fails if the message never comes, so this
    // checks the logged status too.
    QTest::ignoreMessage(QtDebugMsg, "httpGet api/v1/appraise_last failed: 403");
    handler.getLastAppraiseTime();
    // The core library's attempts: one and five retries.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.http().requestCount("GET", "/api/v1/appraise_last"), 6, 10000);
    // The sixth request has only just arrived here; its reply still needs time to reach the
    // handler.
    QTest::qWait(300);
    QCOMPARE(spy.count(), 0);
}

void tst_HxAppraise::startReply()
{
    HxHttpHandler handler;
    QSignalSpy spy(&handler, &HxHttpHandler::startAppraiseResult);
    // Any data: only the status counts.
    m_server.answer("GET", "api/v1/appraise_start", QJsonArray {1});
    handler.startAppraise();
    QTRY_COMPARE(spy.count(), 1);
    // Taking the entry out empties the spy, so the second part can wait for a count of 1 again.
    QCOMPARE(spy.takeFirst(), QVariantList {true});
    QCOMPARE(m_server.http().lastRequest().method, QByteArray("GET"));
    QCOMPARE(m_server.http().lastRequest().path, QStringLiteral("/api/v1/appraise_start"));

    m_server.answer("GET", "api/v1/appraise_start", HxTestHttpResponse(502));
    // The HTTP status 502 does not reach the handler as such: it arrives as 900, and any status
    // but 200 gives false.
    QTest::ignoreMessage(QtDebugMsg, "httpGet api/v1/appraise_start failed: 900");
    handler.startAppraise();
    // The failure is reported only after the library's retries, so the default wait could be too
    // short.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QCOMPARE(spy.takeFirst(), QVariantList {false});
}

void tst_HxAppraise::startMessage()
{
    HxStartMessageInterface listener;
    QCOMPARE(listener.paths(), QStringList {"live/appraise_start"});
    QVERIFY(qobject_cast<HxMqttInterface *>(&listener));
    QSignalSpy spy(&listener, &HxStartMessageInterface::startSucceed);
    m_server.publish("live/appraise_start", Json());
    // The path has to match exactly: neither another case nor a longer path may trigger the
    // signal.
    m_server.publish("live/Appraise_start", Json());
    m_server.publish("live/appraise_start_x", Json {{"a", 1}});
    // The probe is published after the three messages, so once it is heard they have been handled
    // and the count is final.
    QVERIFY(hxtest::roomIsHeard([this] { m_server.publish("test/probe", Json {{"n", 1}}); }));
    QCOMPARE(spy.count(), 1);
}

QTEST_GUILESS_MAIN(tst_HxAppraise)
#include "tst_hxappraise.moc"
