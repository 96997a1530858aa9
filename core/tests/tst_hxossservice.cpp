#include "hxossreply.h"
#include "hxossservice.h"

#include "hxtesthttpserver.h"
#include "hxtestutils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QNetworkProxy>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString endpoint = QStringLiteral("oss-test.invalid");
const QString bucket = QStringLiteral("lessons");
const QString accessId = QStringLiteral("AKID-test");
const QString secret = QStringLiteral("s3cr3t/Key+=");

// A bucket as the storage service keeps it, behind the test server: it
// checks each signature the way the service does and rejects a wrong one.
class Bucket
{
public:
    HxTestHttpResponse handle(const HxTestHttpRequest &request)
    {
        const QByteArray host = request.header("Host");
        const bool ownHost
            = host == (bucket + QLatin1Char('.') + endpoint).toUtf8() || host == "files.invalid";
        if (!ownHost)
            return HxTestHttpResponse(200, "public " + request.path.toUtf8());
        if (!request.hasHeader("Authorization")
            || request.header("Authorization") != expectedSignature(request))
            return HxTestHttpResponse(403, "<Error><Code>SignatureDoesNotMatch</Code></Error>");
        const QString name = request.path.mid(1);
        QMutexLocker locker(&m_mutex);
        if (request.method == "PUT") {
            const QByteArray md5 = QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toBase64();
            if (request.header("Content-MD5") != md5)
                return HxTestHttpResponse(400, "<Error><Code>InvalidDigest</Code></Error>");
            m_objects.insert(name, request.body);
            return HxTestHttpResponse(200);
        }
        if (!m_objects.contains(name))
            return HxTestHttpResponse(404, "<Error><Code>NoSuchKey</Code></Error>");
        return HxTestHttpResponse(200, request.method == "HEAD" ? QByteArray() : m_objects.value(name));
    }

    static QByteArray expectedSignature(const HxTestHttpRequest &request)
    {
        const QString stringToSign = QString::fromLatin1(request.method) + QLatin1Char('\n')
            + QString::fromUtf8(request.header("Content-MD5")) + QLatin1Char('\n')
            + QString::fromUtf8(request.header("Content-Type")) + QLatin1Char('\n')
            + QString::fromUtf8(request.header("Date")) + QLatin1Char('\n') + QLatin1Char('/') + bucket
            + request.path;
        return "OSS " + accessId.toUtf8() + ':'
            + QMessageAuthenticationCode::hash(stringToSign.toUtf8(), secret.toUtf8(),
                                               QCryptographicHash::Sha1)
                  .toBase64();
    }

    void put(const QString &name, const QByteArray &data)
    {
        QMutexLocker locker(&m_mutex);
        m_objects.insert(name, data);
    }
    QByteArray object(const QString &name) const
    {
        QMutexLocker locker(&m_mutex);
        return m_objects.value(name);
    }
    bool contains(const QString &name) const
    {
        QMutexLocker locker(&m_mutex);
        return m_objects.contains(name);
    }

private:
    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_objects;
};

struct Outcome
{
    QList<int> uploads;
    QList<int> downloads;
    QStringList progress;
    bool deleted = false;
};

Outcome waitForReply(HxOssReply *reply, int timeoutMs = 15000)
{
    Outcome outcome;
    QPointer<HxOssReply> guard(reply);
    QObject::connect(reply, &HxOssReply::uploadFinished, [&](int status) { outcome.uploads << status; });
    QObject::connect(reply, &HxOssReply::downloadFinished, [&](int status) { outcome.downloads << status; });
    QObject::connect(reply, &HxOssReply::progress, [&](const QString &value) { outcome.progress << value; });
    QTest::qWaitFor([&] { return guard.isNull(); }, timeoutMs);
    outcome.deleted = guard.isNull();
    return outcome;
}

} // namespace

class TestHxOssService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void publicObjectUrl_data();
    void publicObjectUrl();
    void transferUrls_data();
    void transferUrls();
    void uploadPutsSignedFileThenChecksIt();
    void uploadWithWrongSecretIsRejected();
    void uploadOfMissingFileOnlyChecks_data();
    void uploadOfMissingFileOnlyChecks();
    void headCheckIsRetried();
    void downloadSavesSignedGet();
    void downloadThroughDomainName();
    void downloadFailures_data();
    void downloadFailures();
    void downloadRetriesUntilItWorks();
    void downloadOfEmptyObject();
    void fullUrlIsNotSigned();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    HxTestHttpServer m_server;
    Bucket m_bucket;
    QTemporaryDir m_dir;
    HxOssService *m_service = nullptr;
};

void TestHxOssService::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server.addHandler("*", QStringLiteral("/*"),
                        [this](const HxTestHttpRequest &request) { return m_bucket.handle(request); });
    QVERIFY(m_server.start());
    // Storage host names are made up; every request goes to the test server,
    // which sees the host it was meant for.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, hxtest::loopbackHost(), m_server.port()));
    m_service = HxOssService::instance();
    QCOMPARE(HxOssService::instance(), m_service);
    QCOMPARE(m_service->parent(), QCoreApplication::instance());
}

void TestHxOssService::cleanupTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestHxOssService::init()
{
    m_service->setEndPoint(endpoint);
    m_service->setBucketName(bucket);
    m_service->setAccessId(accessId);
    m_service->setAccessSecret(secret);
    m_service->setDomainName(QString());
    m_server.clearRequests();
    m_server.clearRoutes();
    m_server.addHandler("*", QStringLiteral("/*"),
                        [this](const HxTestHttpRequest &request) { return m_bucket.handle(request); });
}

void TestHxOssService::publicObjectUrl_data()
{
    QTest::addColumn<QStringList>("parts");
    const QStringList plain {QStringLiteral("logs/2024/a.log")};
    QTest::newRow("name") << plain;
    QTest::newRow("leading slash") << QStringList {QStringLiteral("/logs/2024/a.log")};
    QTest::newRow("two parts") << QStringList {QStringLiteral("logs/"), QStringLiteral("/2024/a.log")};
    QTest::newRow("three parts, dot segments")
        << QStringList {QStringLiteral("logs"), QStringLiteral("./x/../2024"), QStringLiteral("a.log")};
    QTest::newRow("four parts") << QStringList {"logs", "2024/", "", "a.log"};
    QTest::newRow("five parts, trailing slash") << QStringList {"logs", "2024", "b", "..", "a.log/"};
}

void TestHxOssService::publicObjectUrl()
{
    QFETCH(QStringList, parts);
    QString url;
    switch (parts.size()) {
    case 1:
        url = m_service->objectUrl(parts[0]);
        break;
    case 2:
        url = m_service->objectUrl(parts[0], parts[1]);
        break;
    case 3:
        url = m_service->objectUrl(parts[0], parts[1], parts[2]);
        break;
    case 4:
        url = m_service->objectUrl(parts[0], parts[1], parts[2], parts[3]);
        break;
    case 5:
        url = m_service->objectUrl(parts[0], parts[1], parts[2], parts[3], parts[4]);
        break;
    }
    QCOMPARE(url, QStringLiteral("https://lessons.oss-test.invalid/logs/2024/a.log"));
}

void TestHxOssService::transferUrls_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("objectUrl");
    QTest::addColumn<QString>("downloadUrl");
    QTest::newRow("name") << "docs/a.pdf" << QString() << "http://lessons.oss-test.invalid/docs/a.pdf"
                          << "http://lessons.oss-test.invalid/docs/a.pdf";
    QTest::newRow("name, domain") << "docs/a.pdf"
                                  << "files.invalid"
                                  << "http://lessons.oss-test.invalid/docs/a.pdf"
                                  << "http://files.invalid/docs/a.pdf";
    QTest::newRow("full URL") << "http://else.invalid/a.pdf" << QString() << "http://else.invalid/a.pdf"
                              << "http://else.invalid/a.pdf";
    QTest::newRow("full URL, domain") << "http://else.invalid/a.pdf"
                                      << "files.invalid"
                                      << "http://else.invalid/a.pdf"
                                      << "http://else.invalid/a.pdf";
}

void TestHxOssService::transferUrls()
{
    QFETCH(QString, objectName);
    QFETCH(QString, domain);
    QFETCH(QString, objectUrl);
    QFETCH(QString, downloadUrl);
    m_service->setDomainName(domain);
    HxOssReply *reply = m_service->downloadFile(objectName, path(QStringLiteral("urls.bin")));
    QCOMPARE(reply->objectName(), objectName);
    QCOMPARE(reply->fileName(), path(QStringLiteral("urls.bin")));
    QCOMPARE(reply->objectUrl(), objectUrl);
    QCOMPARE(reply->downloadObjectUrl(), downloadUrl);
    // Later settings do not reach a reply that exists.
    m_service->setBucketName(QStringLiteral("other"));
    QCOMPARE(reply->objectUrl(), objectUrl);
    waitForReply(reply);
}

void TestHxOssService::uploadPutsSignedFileThenChecksIt()
{
    const QByteArray data = hxtest::patternData(300 * 1024);
    QVERIFY(hxtest::writeFile(path(QStringLiteral("lesson.json")), data));
    HxOssReply *reply
        = m_service->uploadFile(path(QStringLiteral("lesson.json")), QStringLiteral("up/l 1.json"));
    reply->setProgressEnabled(true);
    const Outcome outcome = waitForReply(reply);
    QVERIFY(outcome.deleted);
    QCOMPARE(outcome.uploads, QList<int> {200});
    QVERIFY(outcome.downloads.isEmpty());
    QCOMPARE(m_bucket.object(QStringLiteral("up/l 1.json")), data);
    QVERIFY(!outcome.progress.isEmpty());
    QCOMPARE(outcome.progress.last(), QStringLiteral("100"));

    const QList<HxTestHttpRequest> requests = m_server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).method, QByteArray("PUT"));
    QCOMPARE(requests.at(1).method, QByteArray("HEAD"));
    const HxTestHttpRequest put = requests.at(0);
    QCOMPARE(put.header("Host"), QByteArray("lessons.oss-test.invalid"));
    QCOMPARE(put.header("Content-MD5"), QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64());
    QCOMPARE(put.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(QRegularExpression(
                QStringLiteral("^[A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} GMT$"))
                .match(QString::fromUtf8(put.header("Date")))
                .hasMatch());
    QCOMPARE(put.header("Authorization"), Bucket::expectedSignature(put));
    QVERIFY(!requests.at(1).hasHeader("Content-MD5"));
}

void TestHxOssService::uploadWithWrongSecretIsRejected()
{
    QVERIFY(hxtest::writeFile(path(QStringLiteral("wrong.txt")), "text"));
    m_service->setAccessSecret(QStringLiteral("not the secret"));
    const Outcome outcome
        = waitForReply(m_service->uploadFile(path(QStringLiteral("wrong.txt")), "up/wrong.txt"));
    // Five refused PUTs, then the check: the object is not there.
    QCOMPARE(m_server.requestCount(QByteArray("PUT"), QStringLiteral("/up/wrong.txt")), 5);
    QCOMPARE(outcome.uploads, QList<int> {403});
    QVERIFY(!m_bucket.contains(QStringLiteral("up/wrong.txt")));
}

void TestHxOssService::uploadOfMissingFileOnlyChecks_data()
{
    QTest::addColumn<bool>("inBucket");
    QTest::addColumn<int>("status");
    QTest::newRow("object absent") << false << 404;
    QTest::newRow("object present") << true << 200;
}

void TestHxOssService::uploadOfMissingFileOnlyChecks()
{
    QFETCH(bool, inBucket);
    QFETCH(int, status);
    const QString name = QStringLiteral("up/missing-%1.log").arg(inBucket);
    if (inBucket)
        m_bucket.put(name, "earlier");
    const Outcome outcome = waitForReply(m_service->uploadFile(path(QStringLiteral("no-such-file")), name));
    QCOMPARE(outcome.uploads, QList<int> {status});
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(m_server.lastRequest().method, QByteArray("HEAD"));
}

void TestHxOssService::headCheckIsRetried()
{
    m_server.addRoute("HEAD", QStringLiteral("/up/flaky.log"), HxTestHttpResponse(503));
    const Outcome outcome
        = waitForReply(m_service->uploadFile(path(QStringLiteral("no-such-file")), "up/flaky.log"));
    QCOMPARE(outcome.uploads, QList<int> {503});
    const QList<HxTestHttpRequest> heads = m_server.requests("HEAD", QStringLiteral("/up/flaky.log"));
    QCOMPARE(heads.size(), 6);
    for (int i = 1; i < heads.size(); ++i)
        QVERIFY(heads.at(i).receivedMs - heads.at(i - 1).receivedMs >= 450);
}

void TestHxOssService::downloadSavesSignedGet()
{
    const QByteArray data = hxtest::patternData(512 * 1024);
    m_bucket.put(QStringLiteral("down/video.mp4"), data);
    HxOssReply *reply
        = m_service->downloadFile(QStringLiteral("down/video.mp4"), path(QStringLiteral("v.mp4")));
    reply->setProgressEnabled(true);
    const Outcome outcome = waitForReply(reply);
    QCOMPARE(outcome.downloads, QList<int> {200});
    QCOMPARE(hxtest::readFile(path(QStringLiteral("v.mp4"))), data);
    QVERIFY(!outcome.progress.isEmpty());
    QCOMPARE(outcome.progress.last(), QStringLiteral("100"));
    for (int i = 1; i < outcome.progress.size(); ++i)
        QVERIFY(outcome.progress.at(i).toInt() >= outcome.progress.at(i - 1).toInt());
    const HxTestHttpRequest get = m_server.lastRequest();
    QCOMPARE(get.method, QByteArray("GET"));
    QCOMPARE(get.header("Authorization"), Bucket::expectedSignature(get));
    QVERIFY(!get.hasHeader("Content-MD5"));
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("v.mp4*")}, QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("v.mp4")});
}

void TestHxOssService::downloadThroughDomainName()
{
    m_bucket.put(QStringLiteral("down/doc.pdf"), "pdf");
    m_service->setDomainName(QStringLiteral("files.invalid"));
    const Outcome outcome
        = waitForReply(m_service->downloadFile("down/doc.pdf", path(QStringLiteral("doc.pdf"))));
    QCOMPARE(outcome.downloads, QList<int> {200});
    QCOMPARE(hxtest::readFile(path(QStringLiteral("doc.pdf"))), QByteArray("pdf"));
    QCOMPARE(m_server.lastRequest().header("Host"), QByteArray("files.invalid"));
}

void TestHxOssService::downloadFailures_data()
{
    QTest::addColumn<HxTestHttpResponse>("response");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("status");

    QTest::newRow("not found") << HxTestHttpResponse(404) << 1 << 404;
    QTest::newRow("server error") << HxTestHttpResponse(500) << 5 << 500;
    QTest::newRow("stalled") << HxTestHttpResponse(200, hxtest::patternData(100000)).withStallAfter(2000) << 5
                             << 408;
    QTest::newRow("cut short") << HxTestHttpResponse(200, hxtest::patternData(100000)).withCloseAfter(2000)
                               << 5 << 0;
}

void TestHxOssService::downloadFailures()
{
    QFETCH(HxTestHttpResponse, response);
    QFETCH(int, requests);
    QFETCH(int, status);
    m_server.addRoute("GET", QStringLiteral("/down/bad.bin"), response);
    const QString target = path(QStringLiteral("keep.bin"));
    QVERIFY(hxtest::writeFile(target, "earlier content"));
    HxOssReply *reply = m_service->downloadFile(QStringLiteral("down/bad.bin"), target);
    reply->setStallTimeout(300);
    QCOMPARE(reply->stallTimeout(), 300);
    const Outcome outcome = waitForReply(reply);
    QCOMPARE(outcome.downloads, QList<int> {status});
    // Qt itself sends a request again when a kept-alive connection closes
    // under it, so a cut-short answer may be asked for more often.
    if (status == 0)
        QVERIFY(m_server.requestCount("GET", QStringLiteral("/down/bad.bin")) >= requests);
    else
        QCOMPARE(m_server.requestCount("GET", QStringLiteral("/down/bad.bin")), requests);
    QCOMPARE(hxtest::readFile(target), QByteArray("earlier content"));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("keep.bin*")}, QDir::Files | QDir::Hidden).size(),
             1);
}

void TestHxOssService::downloadRetriesUntilItWorks()
{
    QList<HxTestHttpResponse> answers = HxTestHttpResponse(503).repeated(4);
    answers << HxTestHttpResponse(200, "fifth time lucky");
    m_server.addRoute("GET", QStringLiteral("/down/late.txt"), answers);
    const Outcome outcome
        = waitForReply(m_service->downloadFile("down/late.txt", path(QStringLiteral("late.txt"))));
    QCOMPARE(outcome.downloads, QList<int> {200});
    QCOMPARE(hxtest::readFile(path(QStringLiteral("late.txt"))), QByteArray("fifth time lucky"));
    QCOMPARE(m_server.requestCount(), 5);
}

void TestHxOssService::downloadOfEmptyObject()
{
    m_bucket.put(QStringLiteral("down/empty.txt"), QByteArray());
    const QString target = path(QStringLiteral("empty.txt"));
    QVERIFY(hxtest::writeFile(target, "stale"));
    const Outcome outcome = waitForReply(m_service->downloadFile(QStringLiteral("down/empty.txt"), target));
    QCOMPARE(outcome.downloads, QList<int> {200});
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(QFileInfo(target).size(), 0);
}

void TestHxOssService::fullUrlIsNotSigned()
{
    const Outcome outcome = waitForReply(m_service->downloadFile(
        QStringLiteral("http://else.invalid/pub/a.txt"), path(QStringLiteral("a.txt"))));
    QCOMPARE(outcome.downloads, QList<int> {200});
    QCOMPARE(hxtest::readFile(path(QStringLiteral("a.txt"))), QByteArray("public /pub/a.txt"));
    const HxTestHttpRequest get = m_server.lastRequest();
    QCOMPARE(get.header("Host"), QByteArray("else.invalid"));
    QVERIFY(!get.hasHeader("Authorization"));

    // Even when it names the bucket's own host.
    m_server.clearRequests();
    waitForReply(m_service->downloadFile(QStringLiteral("http://lessons.oss-test.invalid/pub/a.txt"),
                                         path(QStringLiteral("b.txt"))));
    QVERIFY(!m_server.lastRequest().hasHeader("Authorization"));
    QVERIFY(hxtest::writeFile(path(QStringLiteral("c.txt")), "c"));
    m_server.clearRequests();
    waitForReply(
        m_service->uploadFile(path(QStringLiteral("c.txt")), QStringLiteral("http://else.invalid/up/c.txt")));
    QCOMPARE(m_server.requestCount(), 2);
    for (const HxTestHttpRequest &request : m_server.requests())
        QVERIFY(!request.hasHeader("Authorization"));
}

QTEST_GUILESS_MAIN(TestHxOssService)
#include "tst_hxossservice.moc"
