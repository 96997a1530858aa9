/*
 * Exercises HxTestHttpServer over real loopback connections, from route matching and answer
 * sequences to broken transfers, request logging and TLS. init() and cleanup() wrap every test and
 * every data row, so each starts with a new server, an empty log and a network manager without
 * open connections. Most tests add routes or handlers first, then fetch through
 * QNetworkAccessManager and compare the Fetched copy with what the server logged. Tests that
 * depend on the exact bytes on the wire talk through RawClient instead, since the manager hides
 * redirects, framing and interim answers.
 */
#include "hxtesthttpserver.h"
#include "hxtestutils.h"

#include <QCryptographicHash>
#include <QMap>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

namespace {

// A copy of what a reply held, usable after the reply itself is gone. Status stays 0 when no HTTP
// answer came. The finished flag only tells that the wait did not time out: a failed request is
// finished too, with its reason in error.
struct Fetched
{
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QUrl finalUrl;
    QList<QNetworkReply::RawHeaderPair> headers;
    bool finished = false;

    // Ignores case, as HTTP header names do, and returns the first match. A missing header and an
    // empty one both give an empty array.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &pair : headers) {
            if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
                return pair.second;
        }
        return QByteArray();
    }
};

// Starts the request and returns at once; nothing moves until the event loop runs. The reply
// should be handed to finish(), which disposes of it. The body is ignored for GET and HEAD.
QNetworkReply *send(QNetworkAccessManager &nam, const QByteArray &method, const QUrl &url,
    const QByteArray &body = QByteArray())
{
    QNetworkRequest request(url);
    // Set explicitly because the default differs between Qt 5 and Qt 6. This policy follows
    // redirects unless they lead from https to http, and redirectIsFollowed() depends on it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (method == "GET")
        return nam.get(request);
    if (method == "HEAD")
        return nam.head(request);
    // Without a content type Qt prints a warning for a POST and labels the body as form data.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    if (method == "PUT")
        return nam.put(request, body);
    if (method == "POST")
        return nam.post(request, body);
    return nam.sendCustomRequest(request, method, body);
}

// Waits until the reply finishes or timeoutMs passes, copies everything out, and disposes of the
// reply in both cases. The pointer must not be used afterwards.
Fetched finish(QNetworkReply *reply, int timeoutMs = 15000)
{
    Fetched result;
    result.finished = hxtest::waitFor([reply] { return reply->isFinished(); }, timeoutMs);
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Reading a closed device would only print a warning, so a closed reply counts as having no
    // body.
    result.body = reply->isOpen() ? reply->readAll() : QByteArray();
    result.error = reply->error();
    result.finalUrl = reply->url();
    result.headers = reply->rawHeaderPairs();
    // Stops a reply that is still running after a timeout. This has to follow the copying, because
    // aborting a running reply sets its error to OperationCanceledError and would hide the state
    // found at the timeout.
    reply->abort();
    reply->deleteLater();
    return result;
}

Fetched fetch(QNetworkAccessManager &nam, const QByteArray &method, const QUrl &url,
    const QByteArray &body = QByteArray())
{
    return finish(send(nam, method, url, body));
}

// A blocking socket on the test thread, with no event loop running: it only
// gets answers because the server serves from its own thread.
class RawClient
{
public:
    // Only starts connecting. Call connected() before sending, as it does the actual waiting.
    explicit RawClient(quint16 port) { m_socket.connectToHost(QHostAddress::LocalHost, port); }
    bool connected() { return m_socket.waitForConnected(3000); }
    void send(const QByteArray &data)
    {
        m_socket.write(data);
        m_socket.waitForBytesWritten(3000);
    }
    // Reads until `size` bytes came, or nothing more comes for quietMs.
    QByteArray read(qint64 size, int quietMs = 1000)
    {
        while (m_buffer.size() < size && m_socket.waitForReadyRead(quietMs))
            m_buffer += m_socket.readAll();
        // Picks up bytes that reached the socket but were not yet moved over when the loop ended.
        m_buffer += m_socket.readAll();
        const QByteArray out = m_buffer.left(int(size));
        m_buffer.remove(0, out.size());
        return out;
    }
    // Returns the head including its blank line, or an empty array if the blank line does not come
    // in time; in that case nothing is lost from m_buffer. Body bytes that arrived along with the
    // head remain there for read().
    QByteArray readHead(int waitMs = 3000)
    {
        while (!m_buffer.contains("\r\n\r\n") && m_socket.waitForReadyRead(waitMs))
            m_buffer += m_socket.readAll();
        const int end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return QByteArray();
        // The 4 covers the "\r\n\r\n" itself, so the next read starts at the first body byte.
        const QByteArray head = m_buffer.left(end + 4);
        m_buffer.remove(0, head.size());
        return head;
    }
    // True if the server closed its side (reading hits the end).
    bool closedByServer(int waitMs = 2000)
    {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return true;
        // The socket notices a remote close only while it is being processed, so the state is
        // checked again after a wait. On a connection that stays open and silent this takes the
        // full waitMs.
        m_socket.waitForReadyRead(waitMs);
        m_buffer += m_socket.readAll();
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

private:
    QTcpSocket m_socket;
    // Bytes taken from the socket but not yet handed out. All reading methods share it, which lets
    // heads and bodies be read in turn from one stream.
    QByteArray m_buffer;
};

} // namespace

class TestHxTestHttpServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void routing_data();
    void routing();
    void headGetsHeadersOnlyAndKeepsTheConnectionUsable();
    void sequenceRepeatsItsLastAnswer();
    void replacingARouteRestartsItsSequence();
    void delayHoldsOnlyThatAnswer();
    void faults_data();
    void faults();
    void stalledDownloadTimesOutInTheClient();
    void droppedDownloadFailsInTheClient();
    void redirectIsFollowed();
    void chunkedAnswer();
    void requestLog();
    void handlerStoresAndServesOnTheServerThread();
    void largeBodiesBothWays();
    void bodiesOverTheLimitAreCountedNotKept_data();
    void bodiesOverTheLimitAreCountedNotKept();
    void keepAliveReusesOneConnection();
    void expectContinue();
    void chunkedRequestBody();
    void stopAndStartOnTheSamePort();
    void tlsWithACertificateMadeNow();

private:
    HxTestHttpServer *m_server = nullptr;
    QNetworkAccessManager *m_nam = nullptr;
};

void TestHxTestHttpServer::init()
{
    m_server = new HxTestHttpServer(this);
    // If this fails, Qt Test does not run the test function, so no test meets a null m_nam.
    QVERIFY(m_server->start());
    m_nam = new QNetworkAccessManager(this);
}

void TestHxTestHttpServer::cleanup()
{
    // The manager goes first, so its kept-alive connections are dropped before the server that
    // serves them is destroyed.
    delete m_nam;
    m_nam = nullptr;
    delete m_server;
    m_server = nullptr;
}

void TestHxTestHttpServer::routing_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("exact") << QByteArray("GET") << "/exact" << 200 << QByteArray("exact");
    // Rows expecting 404 leave the body empty because routing() compares bodies only for 200 and
    // 201.
    QTest::newRow("exact is not a prefix") << QByteArray("GET") << "/exact/more" << 404 << QByteArray();
    QTest::newRow("other method") << QByteArray("PUT") << "/exact" << 404 << QByteArray();
    QTest::newRow("prefix") << QByteArray("GET") << "/files/a/b.txt" << 200 << QByteArray("files");
    QTest::newRow("prefix needs its slash") << QByteArray("GET") << "/files" << 404 << QByteArray();
    QTest::newRow("longer prefix wins")
        << QByteArray("GET") << "/files/deep/x" << 200 << QByteArray("deep");
    QTest::newRow("exact beats prefix")
        << QByteArray("GET") << "/files/deep/one" << 200 << QByteArray("one");
    QTest::newRow("decoded path") << QByteArray("GET") << "/files/a%20b" << 200 << QByteArray("files");
    QTest::newRow("any method") << QByteArray("DELETE") << "/any" << 200 << QByteArray("any");
    QTest::newRow("named method beats any") << QByteArray("POST") << "/any" << 201 << QByteArray("post");
    QTest::newRow("unmatched") << QByteArray("GET") << "/nowhere" << 404 << QByteArray();
}

void TestHxTestHttpServer::routing()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    // Added in an order that a "last one wins" rule would get wrong.
    m_server->addRoute("GET", "/files/deep/one", HxTestHttpResponse(200, "one"));
    m_server->addRoute("GET", "/files/deep/*", HxTestHttpResponse(200, "deep"));
    m_server->addRoute("GET", "/files/*", HxTestHttpResponse(200, "files"));
    m_server->addRoute("GET", "/exact", HxTestHttpResponse(200, "exact"));
    m_server->addRoute("POST", "/any", HxTestHttpResponse(201, "post"));
    m_server->addRoute("*", "/any", HxTestHttpResponse(200, "any"));

    // The path's own slash is cut off because the base URL's text must already end in one. Joining
    // strings keeps "%20" encoded as written in the row.
    const Fetched reply = fetch(*m_nam, method, QUrl(m_server->url().toString() + path.mid(1)));
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, status);
    if (status == 200 || status == 201)
        QCOMPARE(reply.body, body);
    // Requests are logged even if no route matches, so the 404 rows also count 1. The log is
    // searched by decoded path: "/files/a%20b" is found as "/files/a b".
    QCOMPARE(m_server->requestCount(method, QUrl::fromPercentEncoding(path.toLatin1())), 1);
}

void TestHxTestHttpServer::headGetsHeadersOnlyAndKeepsTheConnectionUsable()
{
    // Only GET is registered; HEAD has to be answered from the same route.
    m_server->addRoute("GET", "/doc", HxTestHttpResponse(200, "twelve bytes", "text/plain"));

    const Fetched head = fetch(*m_nam, "HEAD", m_server->url("/doc"));
    QCOMPARE(head.status, 200);
    QCOMPARE(head.header("Content-Length"), QByteArray("12"));
    QVERIFY(head.body.isEmpty());

    // A server that sent the body anyway would have it read as the start of
    // the next answer on the same connection.
    const Fetched get = fetch(*m_nam, "GET", m_server->url("/doc"));
    QCOMPARE(get.status, 200);
    QCOMPARE(get.body, QByteArray("twelve bytes"));
    const QList<HxTestHttpRequest> requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).method, QByteArray("HEAD"));
    // Equal ids prove that the GET really used the connection of the HEAD. On a new connection,
    // stray body bytes would have gone unnoticed.
    QCOMPARE(requests.at(1).connectionId, requests.at(0).connectionId);
}

void TestHxTestHttpServer::sequenceRepeatsItsLastAnswer()
{
    // The route holds five answers, four 503 and one 200. The fifth request uses up the list and
    // the sixth gets the last entry again.
    m_server->addRoute("GET", "/flaky", HxTestHttpResponse(503).repeated(4) << HxTestHttpResponse(200, "ok"));

    QList<int> statuses;
    for (int i = 0; i < 6; ++i)
        statuses << fetch(*m_nam, "GET", m_server->url("/flaky")).status;
    QCOMPARE(statuses, QList<int>({ 503, 503, 503, 503, 200, 200 }));
}

void TestHxTestHttpServer::replacingARouteRestartsItsSequence()
{
    m_server->addRoute("GET", "/r", { HxTestHttpResponse(500), HxTestHttpResponse(200, "first") });
    QCOMPARE(fetch(*m_nam, "GET", m_server->url("/r")).status, 500);

    // One request has been answered, so the old position would now point at the second entry.
    // Getting 401 and not 200 shows that the new list starts from its first entry.
    m_server->addRoute("GET", "/r", { HxTestHttpResponse(401), HxTestHttpResponse(200, "second") });
    QCOMPARE(fetch(*m_nam, "GET", m_server->url("/r")).status, 401);
    QCOMPARE(fetch(*m_nam, "GET", m_server->url("/r")).body, QByteArray("second"));

    m_server->removeRoute("GET", "/r");
    QCOMPARE(fetch(*m_nam, "GET", m_server->url("/r")).status, 404);
}

void TestHxTestHttpServer::delayHoldsOnlyThatAnswer()
{
    m_server->addRoute("GET", "/slow", HxTestHttpResponse(200, "slow").withDelay(800));
    m_server->addRoute("GET", "/fast", HxTestHttpResponse(200, "fast"));

    QElapsedTimer timer;
    timer.start();
    QNetworkReply *slow = send(*m_nam, "GET", m_server->url("/slow"));
    // The slow request must have reached the server before the fast one is sent; otherwise the
    // fast answer could come first without proving anything about the delay.
    QVERIFY(m_server->waitForRequests(1));
    const Fetched fast = finish(send(*m_nam, "GET", m_server->url("/fast")));
    QCOMPARE(fast.body, QByteArray("fast"));
    QVERIFY2(!slow->isFinished(), "the delayed answer came before the other one");

    const Fetched slowResult = finish(slow);
    QCOMPARE(slowResult.body, QByteArray("slow"));
    // The timer started before the request was sent, so the measured time includes the whole 800
    // ms delay and can't fall short of it.
    QVERIFY(timer.elapsed() >= 800);
}

void TestHxTestHttpServer::faults_data()
{
    QTest::addColumn<HxTestHttpResponse>("response");
    QTest::addColumn<bool>("headersSent");
    // Body bytes expected on the raw socket, or -1 where chunk framing is mixed in and the total
    // is not compared.
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<bool>("staysOpen");

    // Much longer than the 1000-byte cut, so receiving exactly 1000 bytes can only come from the
    // fault.
    const QByteArray body = hxtest::patternData(100000);
    QTest::newRow("stall") << HxTestHttpResponse(200, body).withStallAfter(1000) << true << 1000 << true;
    QTest::newRow("stall chunked") << HxTestHttpResponse(200, body).withChunked(300).withStallAfter(1000)
                                   << true << -1 << true;
    QTest::newRow("close") << HxTestHttpResponse(200, body).withCloseAfter(1000) << true << 1000 << false;
    QTest::newRow("close before body")
        << HxTestHttpResponse(200, body).withCloseAfter(0) << true << 0 << false;
    // This row and the next both send nothing at all; only the state of the connection afterwards
    // tells them apart.
    QTest::newRow("hang up") << HxTestHttpResponse::hangUp() << false << 0 << false;
    QTest::newRow("no answer") << HxTestHttpResponse::noAnswer() << false << 0 << true;
}

void TestHxTestHttpServer::faults()
{
    QFETCH(HxTestHttpResponse, response);
    QFETCH(bool, headersSent);
    QFETCH(int, bodyBytes);
    QFETCH(bool, staysOpen);

    m_server->addRoute("GET", "/fault", response);
    RawClient client(m_server->port());
    QVERIFY(client.connected());
    client.send("GET /fault HTTP/1.1\r\nHost: x\r\n\r\n");

    // Quiet periods of 400 ms: the server writes everything at once, so
    // anything later than that would be a fault of its own.
    const QByteArray head = client.readHead(400);
    QCOMPARE(!head.isEmpty(), headersSent);
    if (headersSent)
        QVERIFY2(head.startsWith("HTTP/1.1 200 OK\r\n"), head.constData());
    // Asks for 1048576 bytes, more than the 100000-byte body, so the read ends through silence or
    // a close and would also catch bytes sent past the cut.
    const QByteArray received = client.read(1 << 20, 400);
    // A chunked body ends with a chunk of size 0. For the stalled chunked row, some data must have
    // come but not that end mark, or the answer would be complete.
    if (bodyBytes >= 0)
        QCOMPARE(received.size(), bodyBytes);
    else
        QVERIFY(!received.isEmpty() && !received.contains("\r\n0\r\n\r\n"));
    QCOMPARE(!client.closedByServer(400), staysOpen);
}

void TestHxTestHttpServer::stalledDownloadTimesOutInTheClient()
{
    m_server->addRoute(
        "GET", "/stall", HxTestHttpResponse(200, hxtest::patternData(50000)).withStallAfter(2000));

    QNetworkRequest request(m_server->url("/stall"));
    // Aborts the transfer when no bytes move for 500 ms, which shows up as OperationCanceledError.
    // That is far below the 15 s of finish(), so the client's own timeout is what ends the wait.
    request.setTransferTimeout(500);
    QNetworkReply *reply = m_nam->get(request);
    qint64 received = 0;
    // Keeps the latest progress figure. It must stop at 2000, the point where the server goes
    // quiet.
    connect(reply, &QNetworkReply::downloadProgress, this, [&](qint64 bytes) { received = bytes; });
    const Fetched result = finish(reply);
    QVERIFY(result.finished);
    QCOMPARE(result.error, QNetworkReply::OperationCanceledError);
    QCOMPARE(received, qint64(2000));
}

void TestHxTestHttpServer::droppedDownloadFailsInTheClient()
{
    m_server->addRoute(
        "GET", "/drop", HxTestHttpResponse(200, hxtest::patternData(50000)).withCloseAfter(2000));

    const Fetched result = fetch(*m_nam, "GET", m_server->url("/drop"));
    QVERIFY(result.finished);
    // Only 2000 of 50000 bytes arrive before the close. The client has to see this as a broken
    // transfer and not as a short but complete body.
    QCOMPARE(result.error, QNetworkReply::RemoteHostClosedError);
}

void TestHxTestHttpServer::redirectIsFollowed()
{
    m_server->addRoute("GET", "/old", HxTestHttpResponse::redirect(QStringLiteral("/new"), 301));
    m_server->addRoute("GET", "/new", HxTestHttpResponse(200, "moved here"));

    // The raw socket shows the 301 itself, which the manager below follows without handing it to
    // the test.
    RawClient client(m_server->port());
    QVERIFY(client.connected());
    client.send("GET /old HTTP/1.1\r\nHost: x\r\n\r\n");
    const QByteArray head = client.readHead();
    QVERIFY2(head.startsWith("HTTP/1.1 301 Moved Permanently\r\n"), head.constData());
    QVERIFY2(head.contains("\r\nLocation: /new\r\n"), head.constData());

    const Fetched result = fetch(*m_nam, "GET", m_server->url("/old"));
    QCOMPARE(result.status, 200);
    QCOMPARE(result.body, QByteArray("moved here"));
    // The Location header is relative, so Qt resolves it against the request's URL and reports the
    // full address.
    QCOMPARE(result.finalUrl, m_server->url("/new"));
    // Not an exact count for /old: under load Qt 5.15 sometimes sends the
    // redirected request a second time on its old connection.
    QCOMPARE(m_server->requestCount("GET", "/new"), 1);
}

void TestHxTestHttpServer::chunkedAnswer()
{
    // Not a multiple of the chunk size: 244 chunks of 4096 make 999424 bytes, leaving a last chunk
    // of 579.
    const QByteArray body = hxtest::patternData(1000003);
    m_server->addRoute("GET", "/chunked", HxTestHttpResponse(200, body).withChunked(4096));

    const Fetched result = fetch(*m_nam, "GET", m_server->url("/chunked"));
    QCOMPARE(result.error, QNetworkReply::NoError);
    QCOMPARE(result.header("Transfer-Encoding"), QByteArray("chunked"));
    // HTTP does not allow a Content-Length next to chunked coding.
    QVERIFY(result.header("Content-Length").isEmpty());
    // Comparing sizes first gives a readable message on failure, which a dump of a million bytes
    // would not.
    QCOMPARE(result.body.size(), body.size());
    QVERIFY(result.body == body);
}

void TestHxTestHttpServer::requestLog()
{
    m_server->addRoute("POST", "/api/*", HxTestHttpResponse(200));
    QSignalSpy spy(m_server, &HxTestHttpServer::requestReceived);
    // Already percent-encoded, so the log can be checked in both forms: rawQuery must keep this
    // text unchanged, while the parsed query gives decoded values such as "a b" for "a%20b".
    const QString rawQuery = QStringLiteral("b=2&name=%E4%B8%AD%E6%96%87&sp=a%20b&plus=a+b");
    // Taken one second early to give the lower bound on receivedAt some slack.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    QNetworkRequest request(QUrl(m_server->url("/api/items%2Fx").toString() + QLatin1Char('?') + rawQuery));
    request.setRawHeader("X-Custom-Header", "custom value");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    finish(m_nam->post(request, QByteArray("{\"k\":1}")));
    finish(m_nam->post(QNetworkRequest(m_server->url("/api/second")), QByteArray("2")));

    QVERIFY(m_server->waitForRequests(2));
    QCOMPARE(m_server->requestCount(), 2);
    QCOMPARE(m_server->requestCount("POST", "/api/*"), 2);
    QCOMPARE(m_server->requestCount("GET", "/api/*"), 0);
    // As a method, "*" counts requests of any method.
    QCOMPARE(m_server->requestCount("*", "/api/second"), 1);

    const HxTestHttpRequest first = m_server->requests().first();
    QCOMPARE(first.method, QByteArray("POST"));
    // The encoded slash becomes a plain one in path but stays "%2F" in rawPath, so only rawPath
    // can tell "items%2Fx" from two path segments.
    QCOMPARE(first.path, QStringLiteral("/api/items/x"));
    QCOMPARE(first.rawPath, QByteArray("/api/items%2Fx"));
    QCOMPARE(first.rawQuery, rawQuery);
    QCOMPARE(first.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("中文"));
    QCOMPARE(first.query.queryItemValue(QStringLiteral("sp"), QUrl::FullyDecoded), QStringLiteral("a b"));
    QCOMPARE(first.query.queryItemValue(QStringLiteral("b")), QStringLiteral("2"));
    QCOMPARE(first.header("x-custom-header"), QByteArray("custom value"));
    QCOMPARE(first.header("X-CUSTOM-HEADER"), QByteArray("custom value"));
    QVERIFY(first.hasHeader("content-type"));
    QVERIFY(!first.hasHeader("x-missing"));
    QCOMPARE(first.body, QByteArray("{\"k\":1}"));
    QCOMPARE(first.httpVersion, QByteArray("HTTP/1.1"));
    QVERIFY(first.receivedAt >= before && first.receivedAt <= QDateTime::currentDateTimeUtc());
    QVERIFY(m_server->lastRequest().receivedMs >= first.receivedMs);
    QCOMPARE(m_server->lastRequest().body, QByteArray("2"));

    // Keeps the event loop running until both signals have come, as the log may be filled before
    // the spy is.
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<HxTestHttpRequest>().path, QStringLiteral("/api/second"));

    m_server->clearRequests();
    QCOMPARE(m_server->requestCount(), 0);
    // Clearing also resets what waitForRequests() counts. With nothing new arriving, it has to
    // give up after 100 ms and return false.
    QVERIFY(!m_server->waitForRequests(1, 100));
}

void TestHxTestHttpServer::handlerStoresAndServesOnTheServerThread()
{
    // The handler captures these locals by reference and runs on another thread. They need the
    // mutex, and no request may reach the handler once this function has returned; each fetch
    // below is waited for.
    QMutex mutex;
    QMap<QString, QByteArray> store;
    QThread *handlerThread = nullptr;
    m_server->addHandler("*", "/store/*", [&](const HxTestHttpRequest &request) {
        QMutexLocker locker(&mutex);
        handlerThread = QThread::currentThread();
        if (request.method == "PUT") {
            store.insert(request.path, request.body);
            return HxTestHttpResponse(201);
        }
        if (request.method == "GET" && store.contains(request.path))
            return HxTestHttpResponse(200, store.value(request.path), "application/octet-stream");
        return HxTestHttpResponse(404);
    });

    QCOMPARE(fetch(*m_nam, "GET", m_server->url("/store/a")).status, 404);
    QCOMPARE(fetch(*m_nam, "PUT", m_server->url("/store/a"), "alpha").status, 201);
    QCOMPARE(fetch(*m_nam, "PUT", m_server->url("/store/b"), "beta").status, 201);
    const Fetched a = fetch(*m_nam, "GET", m_server->url("/store/a"));
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, QByteArray("alpha"));
    QCOMPARE(fetch(*m_nam, "GET", m_server->url("/store/b")).body, QByteArray("beta"));

    // handlerThread is written under the mutex on the server's thread, so reading it here takes
    // the same lock.
    QMutexLocker locker(&mutex);
    QVERIFY(handlerThread && handlerThread != QThread::currentThread());
}

void TestHxTestHttpServer::largeBodiesBothWays()
{
    QByteArray stored;
    QMutex mutex;
    m_server->addHandler("PUT", "/big", [&](const HxTestHttpRequest &request) {
        QMutexLocker locker(&mutex);
        stored = request.body;
        // Answering with the hash of what arrived checks the upload on its own, so a fault there
        // can't be mistaken for one in the download.
        return HxTestHttpResponse(
            200, QCryptographicHash::hash(request.body, QCryptographicHash::Sha1).toHex());
    });
    m_server->addHandler("GET", "/big", [&](const HxTestHttpRequest &) {
        QMutexLocker locker(&mutex);
        return HxTestHttpResponse(200, stored);
    });

    // 32 MiB, large enough that the body has to cross the socket in many pieces in each direction.
    const QByteArray body = hxtest::patternData(32 * 1024 * 1024);
    const QByteArray sha1 = QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex();
    const Fetched put = fetch(*m_nam, "PUT", m_server->url("/big"), body);
    QCOMPARE(put.error, QNetworkReply::NoError);
    QCOMPARE(put.body, sha1);

    const Fetched get = fetch(*m_nam, "GET", m_server->url("/big"));
    QCOMPARE(get.error, QNetworkReply::NoError);
    QCOMPARE(get.body.size(), body.size());
    QCOMPARE(QCryptographicHash::hash(get.body, QCryptographicHash::Sha1).toHex(), sha1);
}

void TestHxTestHttpServer::bodiesOverTheLimitAreCountedNotKept_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("at the limit") << 4096;
    // 4097 is the smallest size that must be dropped, as the limit itself is still allowed.
    QTest::newRow("one byte over") << 4097;
    QTest::newRow("far over") << 3 * 1024 * 1024;
}

void TestHxTestHttpServer::bodiesOverTheLimitAreCountedNotKept()
{
    QFETCH(int, size);
    m_server->setBodyLimit(4096);
    QCOMPARE(m_server->bodyLimit(), qint64(4096));
    m_server->addRoute("POST", "/count", HxTestHttpResponse(204));
    const QByteArray body = hxtest::patternData(size);
    QCOMPARE(fetch(*m_nam, "POST", m_server->url("/count"), body).error, QNetworkReply::NoError);
    const HxTestHttpRequest request = m_server->lastRequest();
    // Size and MD5 cover the whole body even when it is not kept, so a test can verify a large
    // upload without storing it.
    QCOMPARE(request.bodySize, qint64(size));
    QCOMPARE(request.bodyMd5, QCryptographicHash::hash(body, QCryptographicHash::Md5));
    // A body over the limit leaves nothing behind, not its first 4096 bytes.
    QCOMPARE(request.body, size <= 4096 ? body : QByteArray());
}

void TestHxTestHttpServer::keepAliveReusesOneConnection()
{
    m_server->addRoute("GET", "/k", HxTestHttpResponse(200, "k"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(fetch(*m_nam, "GET", m_server->url("/k")).body, QByteArray("k"));

    const QList<HxTestHttpRequest> requests = m_server->requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(1).connectionId, requests.at(0).connectionId);
    QCOMPARE(requests.at(2).connectionId, requests.at(0).connectionId);
    QCOMPARE(m_server->connectionCount(), 1);

    // An answer that says "close" must really end the connection.
    m_server->addRoute("GET", "/bye", HxTestHttpResponse(200, "bye").withHeader("Connection", "close"));
    QCOMPARE(fetch(*m_nam, "GET", m_server->url("/bye")).body, QByteArray("bye"));
    QCOMPARE(fetch(*m_nam, "GET", m_server->url("/k")).body, QByteArray("k"));
    // "/bye" still travels on the first connection and ends it, so the "/k" after it has to open
    // the second.
    QCOMPARE(m_server->connectionCount(), 2);
}

void TestHxTestHttpServer::expectContinue()
{
    m_server->addHandler("PUT", "/upload",
        [](const HxTestHttpRequest &request) { return HxTestHttpResponse(200, "got " + request.body); });
    RawClient client(m_server->port());
    QVERIFY(client.connected());
    // Announces five body bytes but holds them back, as a client does when it waits for permission
    // to send.
    client.send("PUT /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n");
    // The interim answer has to come before any body byte. A server that waited for the body first
    // would leave this head empty after 3 s.
    QCOMPARE(client.readHead(), QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
    client.send("hello");
    const QByteArray head = client.readHead();
    QVERIFY2(head.startsWith("HTTP/1.1 200 OK\r\n"), head.constData());
    QCOMPARE(client.read(9), QByteArray("got hello"));
}

void TestHxTestHttpServer::chunkedRequestBody()
{
    m_server->addHandler("POST", "/chunks",
        [](const HxTestHttpRequest &request) { return HxTestHttpResponse(200, request.body); });
    RawClient client(m_server->port());
    QVERIFY(client.connected());
    // Sent in parts that split the chunk framing itself.
    client.send("POST /chunks HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel");
    // Finishes the 5-byte chunk "hello" and opens a 6-byte one, " world", whose size line carries
    // an extension that must be skipped.
    client.send("lo\r\n6;ext=1\r\n wor");
    // The trailer line after the final chunk must not end up in the body: 5 + 6 gives the 11 bytes
    // checked below.
    client.send("ld\r\n0\r\nX-Trailer: 1\r\n\r\n");
    const QByteArray head = client.readHead();
    QVERIFY2(head.contains("Content-Length: 11\r\n"), head.constData());
    QCOMPARE(client.read(11), QByteArray("hello world"));
    QCOMPARE(m_server->lastRequest().body, QByteArray("hello world"));
    QCOMPARE(m_server->lastRequest().bodySize, qint64(11));

    // The connection is still good for a pipelined pair of requests.
    client.send("POST /chunks HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nonePOST /chunks HTTP/1.1\r\n"
                "Host: x\r\nContent-Length: 3\r\n\r\ntwo");
    // Both requests went out in one write, the second starting directly after "one". Each head has
    // to be read before its body, because both answers arrive in order on the same stream.
    client.readHead();
    QCOMPARE(client.read(3), QByteArray("one"));
    client.readHead();
    QCOMPARE(client.read(3), QByteArray("two"));
}

void TestHxTestHttpServer::stopAndStartOnTheSamePort()
{
    m_server->addRoute("GET", "/p", HxTestHttpResponse(200, "p"));
    // Saved before stop(), so that the port after the restart can be compared with it.
    const quint16 port = m_server->port();
    QVERIFY(hxtest::isPortOpen(port));

    m_server->stop();
    QVERIFY(!m_server->isRunning());
    QVERIFY(!hxtest::isPortOpen(port));
    QCOMPARE(fetch(*m_nam, "GET", m_server->url("/p")).error, QNetworkReply::ConnectionRefusedError);

    QVERIFY(m_server->start());
    QCOMPARE(m_server->port(), port);
    // The route was added before stop() and not again, so this also shows that routes survive a
    // restart.
    QCOMPARE(fetch(*m_nam, "GET", m_server->url("/p")).body, QByteArray("p"));
}

void TestHxTestHttpServer::tlsWithACertificateMadeNow()
{
    QTemporaryDir folder;
    QVERIFY(HxTestHttpServer::makeCertificate(folder.path()));
    // The first call names a certificate that does not exist and has to return false, without
    // spoiling the valid call after it. The server is already running from init(), so TLS is
    // switched on afterwards.
    QVERIFY(!m_server->enableTls(folder.filePath("missing.pem"), folder.filePath("key.pem")));
    QVERIFY(m_server->enableTls(folder.filePath("cert.pem"), folder.filePath("key.pem")));
    QCOMPARE(m_server->url("/x").scheme(), QStringLiteral("https"));
    m_server->addRoute("GET", "/secure", HxTestHttpResponse(200, hxtest::patternData(300000)));

    // Not trusted: the handshake fails and no request gets through.
    Fetched refused = fetch(*m_nam, "GET", m_server->url("/secure"));
    QVERIFY(refused.finished);
    QCOMPARE(refused.error, QNetworkReply::SslHandshakeFailedError);
    // The handshake comes before any HTTP, so a refused client leaves no trace in the request log.
    QCOMPARE(m_server->requestCount(), 0);

    QNetworkRequest request(m_server->url("/secure"));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Replaces the list of authorities for this request with the certificate just made, so nothing
    // else is accepted.
    config.setCaCertificates(QSslCertificate::fromPath(folder.filePath("cert.pem")));
    request.setSslConfiguration(config);
    // A manager of its own: Qt reuses a host's connection whatever the
    // request's TLS configuration.
    QNetworkAccessManager trusting;
    const Fetched result = finish(trusting.get(request));
    QVERIFY(result.finished);
    QCOMPARE(result.error, QNetworkReply::NoError);
    // patternData() has to return the same bytes for the same size, since the expected body is
    // generated a second time here.
    QCOMPARE(result.body, hxtest::patternData(300000));
    QCOMPARE(m_server->requestCount("GET", "/secure"), 1);
}

QTEST_GUILESS_MAIN(TestHxTestHttpServer)

#include "tst_hxtesthttpserver.moc"
