#include "hxossreply.h"
#include "hxossservice.h"

#include "hxtesthttpserver.h"
#include "hxtestossbucket.h"
#include <hxtestlogcapture.h>
#include "hxtestutils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QNetworkProxy>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString endpoint = QStringLiteral("oss-test.invalid");
const QString bucket = QStringLiteral("lessons");
const QString accessId = QStringLiteral("AKID-test");
const QString secret = QStringLiteral("s3cr3t/Key+=");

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
    // A real event loop rather than qWaitFor(), which naps 10 ms between
    // rounds: Qt hands a streamed upload to its network thread in slices
    // through this thread's loop.
    QSignalSpy destroyed(reply, &QObject::destroyed);
    destroyed.wait(timeoutMs);
    outcome.deleted = guard.isNull();
    return outcome;
}

qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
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
    void failedPutIsNotHiddenByAnOlderObject();
    void unreadableFileFailsAtOnce_data();
    void unreadableFileFailsAtOnce();
    void headCheckIsRetried();
    void silentServerEndsTheUpload();
    void uploadOfFileOver2GiBIsStreamed();
    void downloadSavesSignedGet();
    void everyNameComesBackAsSent_data();
    void everyNameComesBackAsSent();
    void downloadThroughDomainName();
    void downloadFailures_data();
    void downloadFailures();
    void downloadRetriesUntilItWorks();
    void downloadOfEmptyObject();
    void fullUrlIsNotSigned();
    void logShowsNoQueryOrUserInfo();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    HxTestHttpServer m_server;
    // The storage service's signature check; "files.invalid" is the
    // download domain of the tests that set one.
    HxTestOssBucket m_bucket {bucket, endpoint, accessId, secret, {"files.invalid"}};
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
    QTest::newRow("name with address syntax")
        << "ChatPictures/a b#1?x=%2_small.png" << "files.invalid"
        << "http://lessons.oss-test.invalid/ChatPictures/a%20b%231%3Fx%3D%252_small.png"
        << "http://files.invalid/ChatPictures/a%20b%231%3Fx%3D%252_small.png";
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
    QCOMPARE(put.header("Authorization"), m_bucket.expectedSignature(put));
    QVERIFY(!requests.at(1).hasHeader("Content-MD5"));
}

void TestHxOssService::uploadWithWrongSecretIsRejected()
{
    QVERIFY(hxtest::writeFile(path(QStringLiteral("wrong.txt")), "text"));
    m_service->setAccessSecret(QStringLiteral("not the secret"));
    const Outcome outcome
        = waitForReply(m_service->uploadFile(path(QStringLiteral("wrong.txt")), "up/wrong.txt"));
    // Five refused PUTs, and the last one's answer is the result.
    QCOMPARE(m_server.requestCount(QByteArray("PUT"), QStringLiteral("/up/wrong.txt")), 5);
    QCOMPARE(m_server.requestCount(QByteArray("HEAD"), QStringLiteral("/up/wrong.txt")), 0);
    QCOMPARE(outcome.uploads, QList<int> {403});
    QVERIFY(!m_bucket.contains(QStringLiteral("up/wrong.txt")));
}

void TestHxOssService::failedPutIsNotHiddenByAnOlderObject()
{
    const QString name = QStringLiteral("up/report.pdf");
    m_bucket.put(name, "last week's report");
    m_server.addRoute("PUT", QStringLiteral("/up/report.pdf"), HxTestHttpResponse(503));
    QVERIFY(hxtest::writeFile(path(QStringLiteral("report.pdf")), "this week's report"));
    const Outcome outcome = waitForReply(m_service->uploadFile(path(QStringLiteral("report.pdf")), name));
    // The old object would pass a HEAD check; the upload failed all the same.
    QCOMPARE(outcome.uploads, QList<int> {503});
    QCOMPARE(m_server.requestCount("PUT", QStringLiteral("/up/report.pdf")), 5);
    QCOMPARE(m_server.requestCount("HEAD", QStringLiteral("/up/report.pdf")), 0);
    QCOMPARE(m_bucket.object(name), QByteArray("last week's report"));
}

void TestHxOssService::unreadableFileFailsAtOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("inBucket");
    QTest::newRow("missing, object absent") << "no-such-file" << false;
    QTest::newRow("missing, object present") << "no-such-file" << true;
    QTest::newRow("a folder") << "folder" << true;
}

void TestHxOssService::unreadableFileFailsAtOnce()
{
    QFETCH(QString, file);
    QFETCH(bool, inBucket);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
    const QString name = QStringLiteral("up/unreadable-%1.log").arg(QTest::currentDataTag());
    if (inBucket)
        m_bucket.put(name, "earlier");
    const Outcome outcome = waitForReply(m_service->uploadFile(path(file), name));
    QVERIFY(outcome.deleted);
    QCOMPARE(outcome.uploads, QList<int> {0});
    QCOMPARE(m_server.requestCount(), 0);
    if (inBucket)
        QCOMPARE(m_bucket.object(name), QByteArray("earlier"));
}

void TestHxOssService::headCheckIsRetried()
{
    QVERIFY(hxtest::writeFile(path(QStringLiteral("flaky.log")), "log lines"));
    m_server.addRoute("HEAD", QStringLiteral("/up/flaky.log"), HxTestHttpResponse(503));
    const Outcome outcome
        = waitForReply(m_service->uploadFile(path(QStringLiteral("flaky.log")), "up/flaky.log"));
    QCOMPARE(outcome.uploads, QList<int> {503});
    QCOMPARE(m_server.requestCount("PUT", QStringLiteral("/up/flaky.log")), 1);
    const QList<HxTestHttpRequest> heads = m_server.requests("HEAD", QStringLiteral("/up/flaky.log"));
    QCOMPARE(heads.size(), 6);
    for (int i = 1; i < heads.size(); ++i)
        QVERIFY(heads.at(i).receivedMs - heads.at(i - 1).receivedMs >= 450);
}

void TestHxOssService::silentServerEndsTheUpload()
{
    // The watchdog runs from the moment a request goes out, for a PUT that
    // is never answered as for a HEAD check.
    QVERIFY(hxtest::writeFile(path(QStringLiteral("silent.log")), "log lines"));
    m_server.addRoute("PUT", QStringLiteral("/up/silent.log"), HxTestHttpResponse::noAnswer());
    HxOssReply *reply = m_service->uploadFile(path(QStringLiteral("silent.log")), "up/silent.log");
    reply->setStallTimeout(300);
    const Outcome outcome = waitForReply(reply);
    QCOMPARE(outcome.uploads, QList<int> {408});
    QCOMPARE(m_server.requestCount("PUT", QStringLiteral("/up/silent.log")), 5);
    QCOMPARE(m_server.requestCount("HEAD", QStringLiteral("/up/silent.log")), 0);
}

void TestHxOssService::uploadOfFileOver2GiBIsStreamed()
{
    // Sparse: 2.1 GiB on no disk space, with marks at both ends so that a
    // body cut short or read from the wrong place shows in its digest.
    const QString file = path(QStringLiteral("recording.ts"));
    const qint64 size = qint64(2.1 * 1024 * 1024 * 1024);
    {
        QFile sparse(file);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.write("first bytes") > 0);
        QVERIFY(sparse.seek(size - 10));
        QCOMPARE(sparse.write("last bytes"), qint64(10));
    }
    QCOMPARE(QFileInfo(file).size(), size);
    // The expected digest comes from md5sum, side by side with the upload.
    QProcess md5sum;
    md5sum.start(QStringLiteral("md5sum"), {file});

    HxOssReply *reply = m_service->uploadFile(file, QStringLiteral("up/recording.ts"));
    const Outcome outcome = waitForReply(reply, 150000);
    QVERIFY(md5sum.state() == QProcess::NotRunning || md5sum.waitForFinished(60000));
    const QByteArray expected = QByteArray::fromHex(md5sum.readAllStandardOutput().left(32));
    QCOMPARE(expected.size(), 16);

    QCOMPARE(outcome.uploads, QList<int> {200});
    const QList<HxTestHttpRequest> puts = m_server.requests("PUT", QStringLiteral("/up/recording.ts"));
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts.at(0).bodySize, size);
    QCOMPARE(puts.at(0).bodyMd5, expected);
    QCOMPARE(puts.at(0).header("Content-MD5"), expected.toBase64());
    QCOMPARE(m_bucket.size(QStringLiteral("up/recording.ts")), size);
    // Neither side held the file: the peak of this process (client and
    // server) stays far below its size.
    QVERIFY2(peakResidentKiB() < 1024 * 1024, qPrintable(QString::number(peakResidentKiB())));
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
    QCOMPARE(get.header("Authorization"), m_bucket.expectedSignature(get));
    QVERIFY(!get.hasHeader("Content-MD5"));
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("v.mp4*")}, QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("v.mp4")});
}

void TestHxOssService::everyNameComesBackAsSent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("domain");
    QTest::newRow("hash") << "ChatPictures/a#b_small.png" << QString();
    QTest::newRow("question mark") << "ChatPictures/a?b=1_small.png" << QString();
    QTest::newRow("blanks") << "ChatPictures/my  picture _small.png" << QString();
    QTest::newRow("percent") << "ChatPictures/100%25 %_small.png" << QString();
    QTest::newRow("plus and friends") << "ChatPictures/a+b&c;d=e,f'g_small.png" << QString();
    QTest::newRow("Chinese and all") << "ChatPictures/截图 #1?.png" << QString();
    QTest::newRow("through the domain") << "ChatPictures/a #?b_small.jpg" << "files.invalid";
}

void TestHxOssService::everyNameComesBackAsSent()
{
    QFETCH(QString, name);
    QFETCH(QString, domain);
    m_service->setDomainName(domain);
    const QByteArray data = hxtest::patternData(4096) + name.toUtf8();
    QVERIFY(hxtest::writeFile(path(QStringLiteral("sent.png")), data));
    const Outcome sent = waitForReply(m_service->uploadFile(path(QStringLiteral("sent.png")), name));
    QCOMPARE(sent.uploads, QList<int> {200});
    // The storage holds it under the very name, as the signature named it.
    QCOMPARE(m_bucket.object(name), data);
    const Outcome received = waitForReply(m_service->downloadFile(name, path(QStringLiteral("got.png"))));
    QCOMPARE(received.downloads, QList<int> {200});
    QCOMPARE(hxtest::readFile(path(QStringLiteral("got.png"))), data);
    for (const HxTestHttpRequest &request : m_server.requests())
        QCOMPARE(request.path, QLatin1Char('/') + name);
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
    QTest::newRow("accepted, never answered") << HxTestHttpResponse::noAnswer() << 5 << 408;
    QTest::newRow("headers, then nothing")
        << HxTestHttpResponse(200, hxtest::patternData(100000)).withStallAfter(0) << 5 << 408;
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

void TestHxOssService::logShowsNoQueryOrUserInfo()
{
    m_server.addRoute("GET", QStringLiteral("/signed/lesson.mp4"), HxTestHttpResponse(500));
    HxTestLogCapture log;
    const Outcome outcome = waitForReply(m_service->downloadFile(
        QStringLiteral("http://viewer:pw-6d5c@else.invalid/signed/lesson.mp4?Expires=1&Signature=sig-8e7f"),
        path(QStringLiteral("lesson.mp4"))));
    QCOMPARE(outcome.downloads, QList<int> {500});
    const QString text = log.text();
    QVERIFY2(text.contains(QLatin1String("else.invalid/signed/lesson.mp4")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("sig-8e7f")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("pw-6d5c")), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestHxOssService)
#include "tst_hxossservice.moc"
