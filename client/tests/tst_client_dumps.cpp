// The crash-dump upload of a UI process: real dumps of the crash handler's
// helper program, uploaded to the signature-checking bucket behind a test
// server, as the room id becomes known.
#include "hxdumpfilemanager.h"

#include <hxossservice.h>
#include <hxsharedbus.h>
#include <hxtesthttpserver.h>
#include <hxtestossbucket.h>
#include <hxtestutils.h>
#include <hxwebservice.h>

#include <QNetworkProxy>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// The .invalid domain never resolves, so requests for this host can be answered only through the
// proxy that initTestCase() installs.
const QString endpoint = QStringLiteral("oss-test.invalid");
const QString bucketName = QStringLiteral("lessons");
const QString accessId = QStringLiteral("LTAIdumps1234567");
const QString secret = QStringLiteral("dumpsSecret0123456789abcdefghi");
const QString userId = QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000beef}");

// Lives outside the class because a Qt message handler is a plain function without an object.
// init() empties it before each test, so the counts in uploadsDone() start at 0.
QStringList logLines;
void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "Hx.DumpFileManager") == 0)
        logLines << message;
}

} // namespace

class tst_ClientDumps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noCrashesFolder();
    void emptyCrashesFolder();
    void dumpGoesUpWithTheNextRoomId();
    void roomIdKnownAtInitialization();
    void failedUploadLeavesTheDumpForTheNextScan();

private:
    // Without a name this is the folder itself, with a trailing slash. It only builds a path under
    // the current test's directory; nothing is created.
    QString crashes(const QString &name = QString()) const { return m_data->filePath("crashes/" + name); }
    QString crashHelper();
    bool uploadsDone(int count);

    HxTestHttpServer m_server;
    HxTestOssBucket m_bucket {bucketName, endpoint, accessId, secret};
    std::unique_ptr<QTemporaryDir> m_data;
};

void tst_ClientDumps::initTestCase()
{
    m_server.addHandler("*", QStringLiteral("/*"),
                        [this](const HxTestHttpRequest &request) { return m_bucket.handle(request); });
    QVERIFY(m_server.start());
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, hxtest::loopbackHost(), m_server.port()));
    HxOssService *oss = HxOssService::instance();
    oss->setEndPoint(endpoint);
    oss->setBucketName(bucketName);
    oss->setAccessId(accessId);
    oss->setAccessSecret(secret);
    HxWebService::instance()->setUserid(userId);
}

void tst_ClientDumps::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    // Set before a test constructs its manager, so that the manager looks for dumps under the same
    // directory that crashes() names.
    qputenv("HX_DATA_PATH", QFile::encodeName(m_data->path()));
    m_server.clearRequests();
    // A test that stops halfway may leave its 500 route behind; clearing first makes the bucket
    // answer again.
    m_server.clearRoutes();
    m_server.addHandler("*", QStringLiteral("/*"),
                        [this](const HxTestHttpRequest &request) { return m_bucket.handle(request); });
    logLines.clear();
    qInstallMessageHandler(collect);
}

void tst_ClientDumps::cleanup()
{
    qInstallMessageHandler(nullptr);
}

// A dump as a crashed process of the program leaves it: the crash
// handler's own, from a helper that receives SIGSEGV.
QString tst_ClientDumps::crashHelper()
{
    QProcess helper;
    helper.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mvcrash_helper"),
                 {crashes(), QStringLiteral("wait")});
    // The first output is taken as the sign that the helper is ready; a signal sent earlier could
    // end the process without a dump.
    if (!helper.waitForReadyRead(10000))
        return QString();
    ::kill(pid_t(helper.processId()), SIGSEGV);
    helper.waitForFinished(10000);
    // Read only after the process has ended, when the dump is written. QDir::Files leaves out the
    // oldDumpFile folder, so a dump already moved there is not returned again; with no file at
    // all, value(0) gives an empty string.
    return QDir(crashes()).entryList(QDir::Files).value(0);
}

// Waits up to 30 s for the manager to log a remaining count of 0. Lines are counted since init(),
// so a second scan is awaited with 2, not 1. The line also comes after a failed upload, so callers
// check the bucket or the files for the outcome.
bool tst_ClientDumps::uploadsDone(int count)
{
    return QTest::qWaitFor(
        [count] { return logLines.count(QStringLiteral("-----dump file count:     0")) >= count; }, 30000);
}

void tst_ClientDumps::noCrashesFolder()
{
    HxDumpFileManager manager(nullptr);
    manager.setRoomId(QStringLiteral("room-1"));
    // The string is what SIGNAL(userInfoUpdated()) expands to, the 2 marking a signal. The log is
    // checked right afterwards without an event loop, so the scan has to be over when this call
    // returns.
    HxSharedBus::notify("2userInfoUpdated()");
    QVERIFY(logLines.contains(QStringLiteral("-----crashes path not exist------")));
    QCOMPARE(m_server.requestCount(), 0);
}

void tst_ClientDumps::emptyCrashesFolder()
{
    QVERIFY(QDir().mkpath(crashes()));
    HxDumpFileManager manager(nullptr);
    manager.setRoomId(QStringLiteral("room-1"));
    manager.initialize();
    QVERIFY(logLines.contains(QStringLiteral("-----dump file not exist------")));
    QCOMPARE(m_server.requestCount(), 0);
}

void tst_ClientDumps::dumpGoesUpWithTheNextRoomId()
{
    const QString dump = crashHelper();
    QVERIFY(!dump.isEmpty());
    QFile file(crashes(dump));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read before the manager exists, because a successful upload moves the file away.
    const QByteArray content = file.readAll();
    QVERIFY(content.contains("signal: 11 (SIGSEGV)"));

    HxDumpFileManager manager(nullptr);
    HxSharedBus::notify("2userInfoUpdated()"); // no room yet: nothing happens
    // Gives an unwanted request time to reach the server; an immediate count would be 0 either
    // way.
    QTest::qWait(100);
    QCOMPARE(m_server.requestCount(), 0);
    manager.setRoomId(QStringLiteral("room-7"));
    QVERIFY(uploadsDone(1));
    const QString object = "dumpFile/room-7/" + userId + "/" + dump;
    QCOMPARE(m_bucket.object(object), content);
    QVERIFY(!QFile::exists(crashes(dump)));
    QVERIFY(QFile::exists(crashes("oldDumpFile/" + dump)));

    // Every later room scans again; the moved dump is not sent twice.
    const QString next = crashHelper();
    // The names have to differ for the two room-8 checks below to tell the new dump from the moved
    // one.
    QVERIFY(!next.isEmpty() && next != dump);
    manager.setRoomId(QStringLiteral("room-8"));
    QVERIFY(uploadsDone(2));
    QVERIFY(m_bucket.contains("dumpFile/room-8/" + userId + "/" + next));
    QVERIFY(!m_bucket.contains("dumpFile/room-8/" + userId + "/" + dump));
}

void tst_ClientDumps::roomIdKnownAtInitialization()
{
    const QString dump = crashHelper();
    QVERIFY(!dump.isEmpty());
    HxDumpFileManager manager(nullptr);
    manager.setRoomId(QStringLiteral("room-3"));
    QCOMPARE(m_server.requestCount(), 0); // only initialization scans
    manager.initialize();
    QVERIFY(uploadsDone(1));
    QVERIFY(m_bucket.contains("dumpFile/room-3/" + userId + "/" + dump));
}

void tst_ClientDumps::failedUploadLeavesTheDumpForTheNextScan()
{
    const QString dump = crashHelper();
    QVERIFY(!dump.isEmpty());
    m_server.clearRoutes();
    m_server.addRoute("*", QStringLiteral("/*"), HxTestHttpResponse(500));
    HxDumpFileManager manager(nullptr);
    manager.initialize();
    manager.setRoomId(QStringLiteral("room-4"));
    QVERIFY(uploadsDone(1));
    QVERIFY(logLines.contains(QStringLiteral("-----upload dump file status code:     500")));
    QVERIFY(QFile::exists(crashes(dump)));
    QVERIFY(!QFile::exists(crashes("oldDumpFile/" + dump)));

    m_server.clearRoutes();
    m_server.addHandler("*", QStringLiteral("/*"),
                        [this](const HxTestHttpRequest &request) { return m_bucket.handle(request); });
    // The dump that stayed behind is found by this scan and goes under the new room's key, room-5
    // rather than room-4. The log then holds two matching lines, one per scan.
    manager.setRoomId(QStringLiteral("room-5"));
    QVERIFY(uploadsDone(2));
    QVERIFY(m_bucket.contains("dumpFile/room-5/" + userId + "/" + dump));
    QVERIFY(QFile::exists(crashes("oldDumpFile/" + dump)));
}

QTEST_GUILESS_MAIN(tst_ClientDumps)
#include "tst_client_dumps.moc"
