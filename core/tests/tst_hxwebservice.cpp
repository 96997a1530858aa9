/*
 * Runs the web service and its replies against a local HTTP server and checks what is sent, what
 * callers are told and what gets logged. A typical test sets up canned answers, starts a request
 * through the service, lets the event loop run until the reply has deleted itself, then reads the
 * recorded requests back from the server. The service is one object for the whole run, so a token
 * or user id set in one test stays for the next unless it is put back. Routes and recorded
 * requests are wiped before each test.
 */
#include "hxwebreply.h"
#include "hxwebservice.h"

#include "hxtesthttpserver.h"
#include <hxtestlogcapture.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// An Undefined `data` leaves the key out altogether, while Null writes a null, and the tests tell
// these two apart. `code` goes into the body and not into the HTTP status, so envelope(503) is
// another kind of failure than HxTestHttpResponse(502).
HxTestHttpResponse envelope(int code, const QJsonValue &data = QJsonValue::Undefined,
                            const QString &msg = QStringLiteral("ok"))
{
    QJsonObject object {{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    if (!data.isUndefined())
        object.insert(QStringLiteral("data"), data);
    return HxTestHttpResponse::json(object);
}

// What one reply reported, once it is gone.
struct Outcome
{
    // Counts the reports rather than noting one, so that a reply which reports twice is caught.
    int count = 0;
    int status = -1;
    QJsonValue data;
    bool deleted = false;
};

// Runs the event loop until the reply is destroyed, not just until it reports, so that a second
// report would still be counted. After a completed wait the caller's pointer dangles: whatever is
// to be read from or set on the reply must come before this call.
Outcome waitForReply(HxWebReply *reply, int timeoutMs = 10000)
{
    Outcome outcome;
    QPointer<HxWebReply> guard(reply);
    QObject::connect(reply, &HxWebReply::finished, [&outcome](int status, const QJsonValue &data) {
        ++outcome.count;
        outcome.status = status;
        outcome.data = data;
    });
    QTest::qWaitFor([&] { return guard.isNull(); }, timeoutMs);
    outcome.deleted = guard.isNull();
    return outcome;
}

} // namespace

// QTest calls initTestCase once, and init before each test function and each of its data rows. A
// slot named after a test with _data supplies those rows.
class TestHxWebService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void buildsUrlFromBaseAndPath_data();
    void buildsUrlFromBaseAndPath();
    void queryValuesStayValues();
    void twoQueryEntries();
    void unconvertibleValuesSendNothing();
    void sendsHeadersAndBody_data();
    void sendsHeadersAndBody();
    void hashBodySendsTexts();
    void completionCodes_data();
    void completionCodes();
    void retriesFiveTimesApart();
    void retrySucceedsLater();
    void retryAtOnceWithoutInterval();
    void tokenAndUserid();
    void signIn_data();
    void signIn();
    void signInSendsCredentialsOnce();
    void secretsNeverReachTheLog();
    void queriesNeverReachTheLog_data();
    void queriesNeverReachTheLog();
    void macAddressFormat();

private:
    HxTestHttpServer m_server;
    HxWebService *m_service = nullptr;
};

// The order matters: the server must be listening before its address can be asked for, and the
// address must be in the environment before the service is fetched.
void TestHxWebService::initTestCase()
{
    QVERIFY(m_server.start());
    // With a trailing slash, as people write it; the service drops it.
    qputenv("HX_WEB_BASE_URL", m_server.url(QStringLiteral("/")).toString().toUtf8());
    m_service = HxWebService::instance();
    QVERIFY(m_service);
    QCOMPARE(HxWebService::instance(), m_service);
    QCOMPARE(m_service->parent(), QCoreApplication::instance());
}

// The catch-all route answers with code 200 and an empty object, so a test adds a route only when
// the answer matters to it, and that route then wins over this one. Clearing the requests lets
// each data row count from zero.
void TestHxWebService::init()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    m_server.addRoute("*", QStringLiteral("/*"), envelope(200, QJsonObject()));
}

void TestHxWebService::buildsUrlFromBaseAndPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leading slash") << "/api/v1/rooms"
                                   << "/api/v1/rooms";
    QTest::newRow("no leading slash") << "api/v1/rooms"
                                      << "/api/v1/rooms";
    QTest::newRow("nested") << "api/v1/rooms/42/users"
                            << "/api/v1/rooms/42/users";
}

void TestHxWebService::buildsUrlFromBaseAndPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const Outcome outcome = waitForReply(m_service->httpGet(path));
    QCOMPARE(outcome.status, 200);
    QCOMPARE(m_server.requestCount(), 1);
    const HxTestHttpRequest request = m_server.lastRequest();
    QCOMPARE(request.path, expected);
    // An empty query adds no "?".
    QVERIFY(!request.rawPath.contains('?'));
    QVERIFY(request.rawQuery.isEmpty());
}

// Sends one value full of characters that have a meaning in a URL. Unescaped, the & would start a
// second parameter named admin, and the # would cut off the rest as a fragment.
void TestHxWebService::queryValuesStayValues()
{
    // Text that would end a value, start another parameter or cut the query.
    const QString tricky = QStringLiteral("a&admin=1#frag b+c 张三/%");
    const QVariantHash query {{QStringLiteral("q"), tricky}};
    const Outcome outcome = waitForReply(m_service->httpGet(QStringLiteral("api/search"), query));
    QCOMPARE(outcome.status, 200);
    const HxTestHttpRequest request = m_server.lastRequest();
    QCOMPARE(request.path, QStringLiteral("/api/search"));
    QCOMPARE(request.query.queryItems().size(), 1);
    QCOMPARE(request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), tricky);
    QVERIFY(!request.query.hasQueryItem(QStringLiteral("admin")));
}

void TestHxWebService::twoQueryEntries()
{
    const QVariantHash query {{QStringLiteral("page"), 2}, {QStringLiteral("size"), 20}};
    const Outcome outcome = waitForReply(m_service->httpDelete(QStringLiteral("api/items"), query));
    QCOMPARE(outcome.status, 200);
    const HxTestHttpRequest request = m_server.lastRequest();
    QCOMPARE(request.method, QByteArray("DELETE"));
    // The pairs come out of a hash, whose order is unspecified, so they are compared as a set.
    // Their number is checked first because a set would swallow a duplicate.
    const QStringList pairs = request.rawQuery.split(QLatin1Char('&'));
    QCOMPARE(pairs.size(), 2);
    QCOMPARE(QSet<QString>(pairs.begin(), pairs.end()), QSet<QString>({"page=2", "size=20"}));
    QVERIFY(!request.rawQuery.endsWith(QLatin1Char('&')));
}

// A QVariantMap has no conversion to text, so it can stand neither in a query nor in a hash body.
// Each of the four calls must return null and send nothing.
void TestHxWebService::unconvertibleValuesSendNothing()
{
    const QVariantHash query {{QStringLiteral("list"), QVariantMap {{"a", 1}}}};
    // An expected message has to be announced before the call that logs it, and the test fails if
    // it does not appear.
    QTest::ignoreMessage(QtWarningMsg, "GET: invalid url");
    QVERIFY(!m_service->httpGet(QStringLiteral("api/x"), query));
    QTest::ignoreMessage(QtWarningMsg, "DELETE: invalid url");
    QVERIFY(!m_service->httpDelete(QStringLiteral("api/x"), query));
    // A hash body with such a value is refused without a word.
    QVERIFY(!m_service->httpPost(QStringLiteral("api/x"), query));
    QVERIFY(!m_service->httpPut(QStringLiteral("api/x"), query));
    // Requests of one service reach the server in order: once a later one
    // is there, none of the refused ones can still come.
    QCOMPARE(waitForReply(m_service->httpGet(QStringLiteral("api/after"))).status, 200);
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/api/after"));
}

void TestHxWebService::sendsHeadersAndBody_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("token");
    QTest::newRow("GET") << int(HxWebReply::Get) << "tok-1";
    QTest::newRow("POST") << int(HxWebReply::Post) << "tok-2";
    QTest::newRow("PUT") << int(HxWebReply::Put) << "tok-3";
    QTest::newRow("DELETE") << int(HxWebReply::Delete) << "tok-4";
    QTest::newRow("POST without token") << int(HxWebReply::Post) << QString();
}

void TestHxWebService::sendsHeadersAndBody()
{
    QFETCH(int, method);
    QFETCH(QString, token);
    m_service->setAccessToken(token);
    const QJsonObject body {{QStringLiteral("title"), QStringLiteral("第一课")}, {QStringLiteral("n"), 3}};
    HxWebReply *reply = nullptr;
    switch (HxWebReply::Method(method)) {
    case HxWebReply::Get:
        reply = m_service->httpGet(QStringLiteral("api/h"));
        break;
    case HxWebReply::Post:
        reply = m_service->httpPost(QStringLiteral("api/h"), body);
        break;
    case HxWebReply::Put:
        reply = m_service->httpPut(QStringLiteral("api/h"), body);
        break;
    case HxWebReply::Delete:
        reply = m_service->httpDelete(QStringLiteral("api/h"));
        break;
    }
    QVERIFY(reply);
    QCOMPARE(int(reply->method()), method);
    QCOMPARE(waitForReply(reply).status, 200);

    const HxTestHttpRequest request = m_server.lastRequest();
    QCOMPARE(request.header("hxl-clienttype"), QByteArray("DaRoreRizirav"));
    QCOMPARE(request.header("hxl-clientversion"), QByteArray("1.0.0.0"));
    QCOMPARE(request.header("hxl-systemtype"), QByteArray("Windows"));
    QCOMPARE(request.header("hxl-systemversion"), QByteArray("10.0"));
    QVERIFY(request.hasHeader("Authorization"));
    // Header values lose their trailing blanks on the way ("Bearer " with no token).
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer " + token.toLatin1()).trimmed());
    const bool hasBody = method == HxWebReply::Post || method == HxWebReply::Put;
    if (hasBody) {
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // Compared as parsed objects, so key order and spacing do not matter, while the 3 must
        // still arrive as a number.
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), body);
    } else {
        QVERIFY(request.body.isEmpty());
    }
    // The service outlives this test, so the token is taken back for the ones that follow.
    m_service->setAccessToken(QString());
}

// A QVariantHash body goes through text conversion, unlike the QJsonObject body in
// sendsHeadersAndBody: 5 arrives as "5" and true as "true". A caller who needs real JSON numbers
// or booleans must pass a QJsonObject.
void TestHxWebService::hashBodySendsTexts()
{
    const QVariantHash body {{QStringLiteral("count"), 5},
                             {QStringLiteral("on"), true},
                             {QStringLiteral("name"), QStringLiteral("李")}};
    QCOMPARE(waitForReply(m_service->httpPost(QStringLiteral("api/hash"), body)).status, 200);
    const QJsonObject sent = QJsonDocument::fromJson(m_server.lastRequest().body).object();
    QCOMPARE(sent, QJsonObject({{"count", "5"}, {"on", "true"}, {"name", QStringLiteral("李")}}));
}

// With code 200 the reply hands over `data` as it came, whatever its JSON type. In the rows with
// another code, or none, the data is an object whose errorString is the server's msg.
void TestHxWebService::completionCodes_data()
{
    QTest::addColumn<HxTestHttpResponse>("response");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("data");

    const QJsonObject object {{QStringLiteral("id"), 7}};
    QTest::newRow("object") << envelope(200, object) << 200 << QJsonValue(object);
    QTest::newRow("array") << envelope(200, QJsonArray {1, 2}) << 200 << QJsonValue(QJsonArray {1, 2});
    QTest::newRow("null") << envelope(200, QJsonValue::Null) << 200 << QJsonValue(QJsonValue::Null);
    QTest::newRow("string") << envelope(200, QStringLiteral("s")) << 200 << QJsonValue(QStringLiteral("s"));
    // A missing `data` key is reported as Undefined, which a caller can tell from an explicit
    // null.
    QTest::newRow("no data") << envelope(200) << 200 << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("server code") << envelope(401, QJsonValue::Undefined, QStringLiteral("expired")) << 401
                                 << QJsonValue(QJsonObject {{"errorString", "expired"}});
    QTest::newRow("no code") << HxTestHttpResponse::json(QJsonObject {{"msg", "?"}}) << 0
                             << QJsonValue(QJsonObject {{"errorString", "?"}});
}

void TestHxWebService::completionCodes()
{
    QFETCH(HxTestHttpResponse, response);
    QFETCH(int, status);
    QFETCH(QJsonValue, data);
    m_server.addRoute("GET", QStringLiteral("/api/c"), response);
    HxWebReply *reply = m_service->httpGet(QStringLiteral("api/c"));
    // Without retries each row costs one request; at the default of 5 a failing row would be
    // repeated and break the count below. Setting this after httpGet is early enough, because no
    // answer is processed until the event loop runs.
    reply->setRetryTimes(0);
    const Outcome outcome = waitForReply(reply);
    QVERIFY(outcome.deleted);
    QCOMPARE(outcome.count, 1);
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.data, data);
    QCOMPARE(m_server.requestCount(), 1);
}

// Checks the defaults: 5 retries after the first attempt make 6 requests, at least 750 ms apart.
// The run therefore takes 5 * 750 = 3750 ms or more, hence the longer timeout, and the caller
// hears of the failure just once, at the end.
void TestHxWebService::retriesFiveTimesApart()
{
    m_server.addRoute("GET", QStringLiteral("/api/busy"), envelope(500, QJsonValue::Undefined, "busy"));
    HxWebReply *reply = m_service->httpGet(QStringLiteral("api/busy"));
    QCOMPARE(reply->retryTimes(), 5);
    QCOMPARE(reply->retryInterval(), 750);
    const Outcome outcome = waitForReply(reply, 15000);
    QCOMPARE(outcome.count, 1);
    QCOMPARE(outcome.status, 500);
    QCOMPARE(outcome.data, QJsonValue(QJsonObject {{"errorString", "busy"}}));
    const QList<HxTestHttpRequest> requests = m_server.requests();
    QCOMPARE(requests.size(), 6);
    for (int i = 1; i < requests.size(); ++i) {
        const qint64 gap = requests.at(i).receivedMs - requests.at(i - 1).receivedMs;
        QVERIFY2(gap >= 750, qPrintable(QStringLiteral("retry %1 came after %2 ms").arg(i).arg(gap)));
    }
}

// The listed responses are served one per request, in order. The three failures are a server code
// in the body, a page that is not JSON and an HTTP error; the fourth request succeeds. With 3
// retries allowed, all 3 are used.
void TestHxWebService::retrySucceedsLater()
{
    // Every kind of failure counts against the same limit.
    m_server.addRoute("GET", QStringLiteral("/api/later"),
                      QList<HxTestHttpResponse> {envelope(503), HxTestHttpResponse(200, "<html>oops</html>"),
                                                 HxTestHttpResponse(502),
                                                 envelope(200, QJsonArray {"done"})});
    HxWebReply *reply = m_service->httpGet(QStringLiteral("api/later"));
    reply->setRetryInterval(20);
    reply->setRetryTimes(3);
    const Outcome outcome = waitForReply(reply);
    QCOMPARE(outcome.status, 200);
    QCOMPARE(outcome.data, QJsonValue(QJsonArray {"done"}));
    QCOMPARE(m_server.requestCount(QByteArray("GET"), QStringLiteral("/api/later")), 4);

    // One failure fewer allowed: the last one is final, with its own code.
    m_server.clearRequests();
    m_server.addRoute("GET", QStringLiteral("/api/later"),
                      QList<HxTestHttpResponse> {envelope(503), HxTestHttpResponse(502),
                                                 HxTestHttpResponse(200, "<html>oops</html>")});
    reply = m_service->httpGet(QStringLiteral("api/later"));
    reply->setRetryInterval(20);
    reply->setRetryTimes(2);
    const Outcome parseFailure = waitForReply(reply);
    // 800 is the status for a body that cannot be parsed, even though HTTP itself said 200. The
    // codes 503 and 502 of the earlier attempts are not reported.
    QCOMPARE(parseFailure.status, 800);
    QVERIFY(!parseFailure.data.toObject().value("errorString").toString().isEmpty());
    QCOMPARE(m_server.requestCount(), 3);
}

// An interval of 0 keeps the default of 5 retries but repeats at once. The limit of 700 ms for all
// 6 requests lies below one default interval of 750 ms, so even a single default pause would fail
// the test.
void TestHxWebService::retryAtOnceWithoutInterval()
{
    m_server.addRoute("GET", QStringLiteral("/api/down"), HxTestHttpResponse(500, "down"));
    HxWebReply *reply = m_service->httpGet(QStringLiteral("api/down"));
    reply->setRetryInterval(0);
    const Outcome outcome = waitForReply(reply);
    // HTTP errors are reported as 900; the 500 of the response is not passed on as the status.
    QCOMPARE(outcome.status, 900);
    QVERIFY(!outcome.data.toObject().value("errorString").toString().isEmpty());
    QCOMPARE(m_server.requestCount(), 6);
    const QList<HxTestHttpRequest> requests = m_server.requests();
    QVERIFY(requests.last().receivedMs - requests.first().receivedMs < 700);
}

// The setters signal only real changes. The count of 1 needs a token other than "t" beforehand,
// and the first check needs the user id that the service started with, so no earlier test may
// leave another one behind.
void TestHxWebService::tokenAndUserid()
{
    QVERIFY(QRegularExpression(
                QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
                .match(m_service->userid())
                .hasMatch());
    QSignalSpy tokenChanged(m_service, &HxWebService::accessTokenChanged);
    QSignalSpy useridChanged(m_service, &HxWebService::useridChanged);
    m_service->setAccessToken(QStringLiteral("t"));
    m_service->setAccessToken(QStringLiteral("t"));
    QCOMPARE(tokenChanged.count(), 1);
    const QString id = m_service->userid();
    m_service->setUserid(id);
    QCOMPARE(useridChanged.count(), 0);
    m_service->setUserid(QStringLiteral("u-1"));
    QCOMPARE(useridChanged.count(), 1);
    QCOMPARE(m_service->userid(), QStringLiteral("u-1"));
    m_service->setUserid(id);
    m_service->setAccessToken(QString());
    QVERIFY(m_service->manager());
    QCOMPARE(m_service->manager()->parent(), m_service);
}

// In `lastText` a "*" accepts any non-empty text, for rows where the wording is not fixed. `token`
// is what the service holds afterwards, empty unless the sign-in was accepted.
void TestHxWebService::signIn_data()
{
    QTest::addColumn<HxTestHttpResponse>("response");
    // Every report, in order.
    QTest::addColumn<QVariantList>("codes");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<QString>("token");

    const QString invalid = QStringLiteral("The replied data is invalid.");
    QTest::newRow("accepted") << HxTestHttpResponse::json(
        QJsonObject {{"code", 200}, {"msg", "welcome"}, {"data", QJsonObject {{"access_token", "tok-abc"}}}})
                              << QVariantList {200} << "welcome"
                              << "tok-abc";
    QTest::newRow("refused") << envelope(403, QJsonValue::Undefined, QStringLiteral("wrong password"))
                             << QVariantList {403} << "wrong password" << QString();
    QTest::newRow("not an object") << HxTestHttpResponse::json(QJsonArray {1}) << QVariantList {800}
                                   << invalid << QString();
    QTest::newRow("not JSON") << HxTestHttpResponse(200, "<html></html>") << QVariantList {800} << invalid
                              << QString();
    QTest::newRow("HTTP error, page")
        << HxTestHttpResponse(500, "<html></html>") << QVariantList {900} << "*" << QString();
    // Here one sign-in reports twice: 900 for the HTTP status 423, then 1001 from the envelope in
    // the same answer. A receiver cannot take the first report for the last one.
    QTest::newRow("HTTP error, envelope")
        << HxTestHttpResponse::json(QJsonObject {{"code", 1001}, {"msg", "locked"}}, 423)
        << QVariantList {900, 1001} << "locked" << QString();
    QTest::newRow("connection dropped")
        << HxTestHttpResponse::hangUp() << QVariantList {900} << "*" << QString();
}

void TestHxWebService::signIn()
{
    QFETCH(HxTestHttpResponse, response);
    QFETCH(QVariantList, codes);
    QFETCH(QString, lastText);
    QFETCH(QString, token);
    m_service->setAccessToken(QString());
    m_server.addRoute("POST", QStringLiteral("/api/v1/users"), response);

    QSignalSpy finished(m_service, &HxWebService::signInFinished);
    QSignalSpy tokenChanged(m_service, &HxWebService::accessTokenChanged);
    m_service->signIn(QStringLiteral("teacher"), QStringLiteral("pa55"));
    QTRY_COMPARE(finished.count(), codes.size());
    // Nothing more comes after the last report.
    QTest::qWait(100);
    QCOMPARE(finished.count(), codes.size());
    for (int i = 0; i < codes.size(); ++i)
        QCOMPARE(finished.at(i).at(0).toInt(), codes.at(i).toInt());
    if (lastText != QLatin1String("*"))
        QCOMPARE(finished.last().at(1).toString(), lastText);
    else
        QVERIFY(!finished.last().at(1).toString().isEmpty());
    QCOMPARE(m_service->accessToken(), token);
    // This holds for the accepted row too: sign-in stores the new token without emitting
    // accessTokenChanged, so listeners learn of it through signInFinished.
    QCOMPARE(tokenChanged.count(), 0);
}

// A sign-in with an empty name or password is dropped without a request or a report, and so is one
// made while another is pending. Of the first four calls only the third counts. Its request
// carries no Authorization header, although a token is set.
void TestHxWebService::signInSendsCredentialsOnce()
{
    // The delay of 300 ms keeps the third call's request open while the fourth is made.
    m_server.addRoute("POST", QStringLiteral("/api/v1/users"),
                      envelope(200, QJsonObject {{"access_token", "t2"}}).withDelay(300));
    QSignalSpy finished(m_service, &HxWebService::signInFinished);
    m_service->setAccessToken(QStringLiteral("old"));
    m_service->signIn(QString(), QStringLiteral("x"));
    m_service->signIn(QStringLiteral("x"), QString());
    m_service->signIn(QStringLiteral("teacher"), QStringLiteral("pa55"));
    m_service->signIn(QStringLiteral("teacher"), QStringLiteral("other"));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_server.requestCount(), 1);

    const HxTestHttpRequest request = m_server.lastRequest();
    QCOMPARE(request.path, QStringLiteral("/api/v1/users"));
    QCOMPARE(QJsonDocument::fromJson(request.body).object(),
             QJsonObject({{"nickname", "teacher"}, {"password", "pa55"}, {"uuid", m_service->userid()}}));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("hxl-clienttype"), QByteArray("DaRoreRizirav"));
    QVERIFY(!request.hasHeader("Authorization"));

    // Once the answer is in, the next sign-in goes out at once, even from
    // the receiver of the report.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(m_service, &HxWebService::signInFinished, this, [this, once] {
        // Comes first, so that the report of the nested sign-in does not start yet another one.
        disconnect(*once);
        m_service->signIn(QStringLiteral("teacher"), QStringLiteral("again"));
    });
    m_service->signIn(QStringLiteral("teacher"), QStringLiteral("pa55"));
    // One request from the first half, one from the call above and one from inside the receiver
    // make 3, with one report for each.
    QTRY_COMPARE(m_server.requestCount(), 3);
    QTRY_COMPARE(finished.count(), 3);
}

// Three secrets take three ways: the password in two request bodies, one token in a header and the
// other in the sign-in answer. The capture starts before the first request so that no message is
// missed.
void TestHxWebService::secretsNeverReachTheLog()
{
    const QString password = QStringLiteral("pw-9f8e7d");
    const QString token = QStringLiteral("token-5a4b3c");
    const QString newToken = QStringLiteral("token-from-server-77");
    HxTestLogCapture log;
    m_server.addRoute("POST", QStringLiteral("/api/v1/users"),
                      envelope(200, QJsonObject {{"access_token", newToken}}));
    QSignalSpy finished(m_service, &HxWebService::signInFinished);
    m_service->signIn(QStringLiteral("teacher"), password);
    QTRY_COMPARE(finished.count(), 1);
    m_service->setAccessToken(token);
    m_server.addRoute("POST", QStringLiteral("/api/fail"), envelope(500, QJsonValue::Undefined, "nope"));
    HxWebReply *reply = m_service->httpPost(QStringLiteral("api/fail"), QJsonObject {{"password", password}});
    reply->setRetryTimes(1);
    reply->setRetryInterval(0);
    QCOMPARE(waitForReply(reply).status, 500);
    m_service->setAccessToken(QString());

    const QString text = log.text();
    QVERIFY(text.contains(QLatin1String("api/fail"))); // the log does speak of these requests
    QVERIFY(!text.contains(password));
    QVERIFY(!text.contains(token));
    QVERIFY(!text.contains(newToken));
}

void TestHxWebService::queriesNeverReachTheLog_data()
{
    QTest::addColumn<HxTestHttpResponse>("response");
    // Each answer takes the reply down another road that logs its address:
    // sent, retried, and success, server code, HTTP error or parse error.
    QTest::newRow("success") << envelope(200, QJsonObject());
    QTest::newRow("server code") << envelope(403, QJsonValue::Undefined, QStringLiteral("wrong password"));
    QTest::newRow("HTTP error") << HxTestHttpResponse(404, "no such room");
    QTest::newRow("not JSON") << HxTestHttpResponse(200, "<html></html>", "text/html");
}

void TestHxWebService::queriesNeverReachTheLog()
{
    QFETCH(HxTestHttpResponse, response);
    const QString password = QStringLiteral("room-pw-31337");
    m_server.addRoute("GET", QStringLiteral("/api/v1/rooms/enter"), response);
    HxTestLogCapture log;
    HxWebReply *reply
        = m_service->httpGet(QStringLiteral("api/v1/rooms/enter"),
                             {{QStringLiteral("room"), 42}, {QStringLiteral("password"), password}});
    reply->setRetryTimes(1);
    reply->setRetryInterval(1);
    waitForReply(reply);
    // Shows that the password really was sent; otherwise its absence from the log would prove
    // nothing.
    QVERIFY(m_server.lastRequest().query.queryItemValue(QStringLiteral("password")) == password);

    const QString text = log.text();
    QVERIFY2(text.contains(QLatin1String("/api/v1/rooms/enter")), qPrintable(text));
    QVERIFY2(!text.contains(password), qPrintable(text));
    // The room number must be gone too: the query is left out as a whole, not just the password.
    QVERIFY2(!text.contains(QLatin1String("room=42")), qPrintable(text));
}

// The result depends on the machine, so just its form is checked: six pairs of upper-case hex
// digits joined by colons, or an empty string.
void TestHxWebService::macAddressFormat()
{
    const QString address = HxWebService::macAddress();
    QVERIFY2(
        address.isEmpty()
            || QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){5}[0-9A-F]{2}$")).match(address).hasMatch(),
        qPrintable(address));
}

// Creates a QCoreApplication, which provides the event loop for the network and the parent of the
// service, without needing a display.
QTEST_GUILESS_MAIN(TestHxWebService)
#include "tst_hxwebservice.moc"
