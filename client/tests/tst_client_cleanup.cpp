// The staged program's cleanup route, started as the run's guardian starts
// it, against the signature-checking bucket behind a test server that it
// reaches through http_proxy with the installation's storage settings.
#include <mvtestproc.h>

#include <hxnamedmutex.h>
#include <hxtesthttpserver.h>
#include <hxtestossbucket.h>
#include <hxtestprocess.h>
#include <hxtestutils.h>
#include <hxwebservice.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace mvtest;

namespace {

// Names under .invalid never resolve, so a request arrives only if the program really goes through
// the proxy.
const QString endpoint = QStringLiteral("oss-test.invalid");
// uploadsLogsAndSchedulerData() searches the logs for this and the next value; neither may appear
// there.
const QString accessId = QStringLiteral("LTAIcleanup12345");
const QString secret = QStringLiteral("cleanupSecret0123456789abcdefg");
// The two times differ down to the millisecond and give the name parts 240305.060708.009 and
// 240305.060709.010, so an object name tells which file it came from.
const QDateTime stamp1(QDate(2024, 3, 5), QTime(6, 7, 8, 9));
const QDateTime stamp2(QDate(2024, 3, 5), QTime(6, 7, 9, 10));

// Creates missing parent folders; without a time the file keeps the current one. A failed QVERIFY
// leaves only this helper: the test is marked as failed but its function runs on.
void makeFile(const QString &path, const QByteArray &content, const QDateTime &modified = QDateTime())
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.flush(); // or the close would write, and stamp the file, after the time is set
    if (modified.isValid())
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// As the object-name table builds it.
QString deviceId()
{
    // The fixed seed 0 gives the same hash in this process and in the program. It is padded to
    // eight hex digits, so 0x1a2b becomes "00001a2b".
    return QStringLiteral("%1").arg(qHash(HxWebService::macAddress(), 0), 8, 16, QLatin1Char('0'));
}

// For "sess.1", stamp1 and "log" this gives "sess.1.<device id>.240305.060708.009.log". The
// original file name is not part of it; only folder, time and suffix tell objects apart.
QString filePart(const QString &dir, const QDateTime &modified, const QString &suffix)
{
    return dir + QLatin1Char('.') + deviceId() + QLatin1Char('.') + modified.toString("yyMMdd.hhmmss.zzz")
        + QLatin1Char('.') + suffix;
}

} // namespace

// Each test runs the staged program as a separate process on a scratch folder of its own and then
// judges it from outside: by what the bucket holds, which requests the server counted, which files
// are left and what the logs say. init() and cleanup() surround every test and every data row, so
// nothing carries over.
class tst_ClientCleanup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void uploadsLogsAndSchedulerData();
    void endsInEveryCase_data();
    void endsInEveryCase();
    void filesVanishingMidRun();
    void unwritableDumpListGoesOn();
    void heldFileIsProbedAgainWhereItStopped();
    void heldFileGivesUpAtTheLimit();
    void secondCleanupSendsNothing();
    void developerModeSendsNothing();
    void realRunCleansUpAfterTheCore();

private:
    // Without a name the result ends in a slash, which filesVanishingMidRun() uses to append
    // folder names directly.
    QString data(const QString &name = QString()) const { return m_scratch->filePath("data/" + name); }
    QProcessEnvironment environment(bool storage = true) const;
    bool runCleanup(const QProcessEnvironment &env, int timeoutMs = 60000);
    QString logs() const;
    int putCount(const QString &object) const;
    void makeFixture();

    std::unique_ptr<QTemporaryDir> m_scratch;
    // The server's handler calls into m_bucket, so the bucket must outlive the server; replacing
    // it in init() is fine because cleanup() has reset the server by then.
    std::unique_ptr<HxTestHttpServer> m_server;
    std::unique_ptr<HxTestOssBucket> m_bucket;
    std::unique_ptr<HxTestProcess> m_process;
};

void tst_ClientCleanup::init()
{
    // Replacing the old folder object also deletes the previous test's files.
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_scratch->filePath("root/Windows")));
    QVERIFY(QDir().mkpath(data()));
    m_bucket = std::make_unique<HxTestOssBucket>(QStringLiteral("brisek-live"), endpoint, accessId, secret);
    m_server = std::make_unique<HxTestHttpServer>();
    m_server->addHandler("*", QStringLiteral("/*"),
                         [this](const HxTestHttpRequest &request) { return m_bucket->handle(request); });
    QVERIFY(m_server->start());
}

// Also runs after a failed test, so a program that still hangs is killed here, before the server
// it talks to goes away.
void tst_ClientCleanup::cleanup()
{
    if (m_process)
        m_process->killNow();
    m_process.reset();
    m_server.reset();
}

QProcessEnvironment tst_ClientCleanup::environment(bool storage) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HX_DATA_PATH", data());
    env.insert("HX_ROOT_PATH", m_scratch->filePath("root/Windows"));
    env.insert("HX_TEMP_PATH", m_scratch->filePath("tmp"));
    // Makes the program run the cleanup route directly. realRunCleansUpAfterTheCore() removes it
    // again to get a normal start.
    env.insert("HX_SCHEDULER_ROUTE", "@cleanup");
    env.insert("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()));
    // An exclusion list inherited from the user's environment could lead requests past the test
    // server.
    env.remove("no_proxy");
    env.remove("NO_PROXY");
    if (storage) {
        env.insert("HX_OSS_ENDPOINT", endpoint);
        env.insert("HX_OSS_ACCESS_ID", accessId);
        env.insert("HX_OSS_ACCESS_SECRET", secret);
    }
    return env;
}

// True only if the program started, ended in time and did not crash; the exit code is left to the
// caller. The process stays in m_process so that report() can explain a failure.
bool tst_ClientCleanup::runCleanup(const QProcessEnvironment &env, int timeoutMs)
{
    m_process = std::make_unique<HxTestProcess>();
    m_process->setProcessEnvironment(env);
    if (!m_process->startAndWait(
            qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows/MivonLiveTV"), {}))
        return false;
    return m_process->waitForFinished(timeoutMs) && m_process->exitStatus() == QProcess::NormalExit;
}

QString tst_ClientCleanup::logs() const
{
    QString text;
    // Both folders are read because uploaded logs move to oldLogFile. The files are read anew on
    // each call, so a test can poll this while the program still writes.
    for (const QString &folder : {data("logs"), data("logs/oldLogFile")}) {
        for (const QFileInfo &file : QDir(folder).entryInfoList({"*.log"}, QDir::Files, QDir::Name)) {
            QFile f(file.absoluteFilePath());
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
    }
    return text;
}

int tst_ClientCleanup::putCount(const QString &object) const
{
    // Counts requests rather than stored objects, so a file sent twice shows up.
    return m_server->requestCount("PUT", QLatin1Char('/') + object);
}

// Two logs of earlier runs; a folder with a dot in its name holding a log
// and a dump; a folder of one dump; an empty folder.
void tst_ClientCleanup::makeFixture()
{
    makeFile(data("logs/MivonLiveTV-core-20240305-060000-11.utf8.log"), "core log\n");
    makeFile(data("logs/MivonLiveTV-readyUi-20240305-060001-12.utf8.log"), "ready log\n");
    // The log is older than the dump, which lets a test see which of the two times the folder's
    // dump list is named after.
    makeFile(data("SchedulerData/sess.1/run.log"), "scheduler log", stamp1);
    makeFile(data("SchedulerData/sess.1/crash.dmp"), "scheduler dump", stamp2);
    makeFile(data("SchedulerData/plain/x.dmp"), "lone dump", stamp2);
    QVERIFY(QDir().mkpath(data("SchedulerData/empty")));
}

void tst_ClientCleanup::uploadsLogsAndSchedulerData()
{
    makeFixture();
    QVERIFY2(runCleanup(environment()), qPrintable(m_process->report()));
    QCOMPARE(m_process->exitCode(), 0);

    for (const char *name : {"MivonLiveTV-core-20240305-060000-11.utf8.log",
                             "MivonLiveTV-readyUi-20240305-060001-12.utf8.log"}) {
        QVERIFY2(m_bucket->contains(QStringLiteral("HxLiveLog/") + QLatin1String(name)), name);
        // A log that went up is moved, not deleted: gone here, present in oldLogFile.
        QVERIFY(!QFile::exists(data("logs/") + QLatin1String(name)));
        QVERIFY(QFile::exists(data("logs/oldLogFile/") + QLatin1String(name)));
    }
    QCOMPARE(m_bucket->object("HxLiveLog/MivonLiveTV-core-20240305-060000-11.utf8.log"),
             QByteArray("core log\n"));

    // Second level up to the folder's dot; the file part keeps all of it.
    const QString logPart = filePart("sess.1", stamp1, "log");
    const QString dumpPart = filePart("sess.1", stamp2, "dmp");
    QCOMPARE(m_bucket->object("Mivon Live TV/sess/logfiles/" + logPart), QByteArray("scheduler log"));
    QCOMPARE(m_bucket->object("Mivon Live TV/sess/dmpfiles/" + dumpPart), QByteArray("scheduler dump"));
    // The list's name carries the log's time, stamp1, while its only entry is the dump with
    // stamp2; the log itself is not listed.
    const QString list = "Mivon Live TV/sess/dmplists/" + filePart("sess.1", stamp1, "json");
    QVERIFY2(m_bucket->contains(list), qPrintable(m_bucket->names().join('\n')));
    QCOMPARE(QJsonDocument::fromJson(m_bucket->object(list)).array(), QJsonArray({dumpPart}));
    // A folder of dumps only gets its list too, named by its dump.
    const QString lonePart = filePart("plain", stamp2, "dmp");
    QCOMPARE(m_bucket->object("Mivon Live TV/plain/dmpfiles/" + lonePart), QByteArray("lone dump"));
    QCOMPARE(QJsonDocument::fromJson(
                 m_bucket->object("Mivon Live TV/plain/dmplists/" + filePart("plain", stamp2, "json")))
                 .array(),
             QJsonArray({lonePart}));
    // Two program logs, the log, dump and list of sess.1, and the dump and list of plain: 2 + 3 +
    // 2 = 7.
    QCOMPARE(m_bucket->names().size(), 7);
    // The folders go with their files, the empty one included.
    QCOMPARE(QDir(data("SchedulerData")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // The cleanup's own log stays where it is, for the next run.
    const QStringList own = QDir(data("logs")).entryList({"MivonLiveTV-cleanup-*.utf8.log"}, QDir::Files);
    QCOMPARE(own.size(), 1);
    QVERIFY(!m_bucket->contains("HxLiveLog/" + own[0]));
    const QString text = logs();
    QVERIFY(text.contains(" INF Hx.UploadLogManager __________________ deviceid#    \""
                          + HxWebService::macAddress()));
    for (const QString &hidden : {accessId, secret})
        QVERIFY(!text.contains(hidden));
}

void tst_ClientCleanup::endsInEveryCase_data()
{
    QTest::addColumn<QString>("storage"); // "up", "down", "500", "none"
    QTest::addColumn<bool>("fixture");
    // For the rows without a fixture, 0 creates an empty SchedulerData and -1 leaves it out; both
    // expect no status line, hence the qMax() in the test.
    QTest::addColumn<int>("schedulerAttempts"); // status lines of scheduler uploads
    QTest::newRow("storage down") << "down" << true << 6;
    QTest::newRow("storage answers 500") << "500" << true << 6;
    QTest::newRow("storage not configured") << "none" << true << 0;
    QTest::newRow("empty SchedulerData") << "up" << false << 0;
    QTest::newRow("no SchedulerData") << "up" << false << -1;
}

void tst_ClientCleanup::endsInEveryCase()
{
    QFETCH(QString, storage);
    QFETCH(bool, fixture);
    QFETCH(int, schedulerAttempts);
    if (fixture) {
        makeFixture();
    } else {
        // One program log is enough to show that uploading works without scheduler data.
        makeFile(data("logs/earlier.utf8.log"), "earlier\n");
        if (schedulerAttempts == 0)
            QVERIFY(QDir().mkpath(data("SchedulerData")));
    }
    // Replaces the bucket's answers with errors, while "down" below leaves nobody listening on the
    // proxy port at all.
    if (storage == "500")
        m_server->addRoute("*", QStringLiteral("/*"), HxTestHttpResponse(500));
    if (storage == "down")
        m_server->stop();
    QElapsedTimer timer;
    timer.start();
    QVERIFY2(runCleanup(environment(storage != "none"), 100000), qPrintable(m_process->report()));
    QCOMPARE(m_process->exitCode(), 0);
    const QString text = logs();
    QCOMPARE(text.count("----888-upload scheduler data file status code:"), qMax(0, schedulerAttempts));
    // The "up" rows have no fixture, so they end here; the checks after this look for fixture
    // files that failed uploads must leave in place.
    if (storage == "up") {
        // The logs still went up before the process ended.
        QVERIFY(m_bucket->contains("HxLiveLog/earlier.utf8.log"));
        QVERIFY(QFile::exists(data("logs/oldLogFile/earlier.utf8.log")));
        return;
    }
    // Nothing is lost: what did not go up is still there.
    QVERIFY(QFile::exists(data("logs/MivonLiveTV-core-20240305-060000-11.utf8.log")));
    QVERIFY(QFile::exists(data("SchedulerData/sess.1")));
    // Without storage settings not even an attempt may reach the server.
    if (storage == "none")
        QCOMPARE(m_server->requestCount(), 0);
}

void tst_ClientCleanup::filesVanishingMidRun()
{
    makeFixture();
    for (int i = 0; i < 3; ++i)
        makeFile(data("SchedulerData/sess.1/more%1.log").arg(i), "more", stamp1);
    // The first request takes every other file away.
    std::atomic<bool> first {true};
    const QString root = data();
    m_server->addHandler("*", QStringLiteral("/*"), [&, root](const HxTestHttpRequest &request) {
        // exchange() hands out true once, so only the first request deletes files, however many
        // follow.
        if (first.exchange(false)) {
            const QString uploading = request.path;
            for (const QString &folder :
                 {root + "logs", root + "SchedulerData/sess.1", root + "SchedulerData/plain"}) {
                for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
                    // Spared are the cleanup's own log and a file whose name occurs in the path of
                    // the current request.
                    if (!file.fileName().startsWith("MivonLiveTV-cleanup")
                        && !uploading.contains(file.fileName()))
                        QFile::remove(file.absoluteFilePath());
                }
            }
            QDir(root + "SchedulerData/empty").removeRecursively();
        }
        return m_bucket->handle(request);
    });
    QVERIFY2(runCleanup(environment()), qPrintable(m_process->report()));
    QCOMPARE(m_process->exitCode(), 0);
    // How many files were read before they vanished is not fixed, so only a lower bound is
    // checked; the folders must be gone in any case.
    QVERIFY(m_bucket->names().size() >= 1);
    QCOMPARE(QDir(data("SchedulerData")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void tst_ClientCleanup::unwritableDumpListGoesOn()
{
    makeFile(data("SchedulerData/one/run.log"), "one", stamp1);
    makeFile(data("SchedulerData/two/run.log"), "two", stamp1);
    // The temporary folder lies below a plain file, so no list can be written.
    makeFile(m_scratch->filePath("blocker"), "");
    QProcessEnvironment env = environment();
    // A path below a plain file cannot be created by any user, whereas missing write permission
    // would not stop root.
    env.insert("HX_TEMP_PATH", m_scratch->filePath("blocker/tmp"));
    QVERIFY2(runCleanup(env), qPrintable(m_process->report()));
    QCOMPARE(m_process->exitCode(), 0);
    // One failure for each of the two folders: the first must not keep the second from being
    // handled, and both logs still go up.
    QCOMPARE(logs().count("Open failed."), 2);
    QCOMPARE(m_bucket->object("Mivon Live TV/one/logfiles/" + filePart("one", stamp1, "log")),
             QByteArray("one"));
    QCOMPARE(m_bucket->object("Mivon Live TV/two/logfiles/" + filePart("two", stamp1, "log")),
             QByteArray("two"));
    QCOMPARE(QDir(data("SchedulerData")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void tst_ClientCleanup::heldFileIsProbedAgainWhereItStopped()
{
    makeFile(data("SchedulerData/sess/a.log"), "a", stamp1);
    makeFile(data("SchedulerData/sess/b.log"), "b", stamp2);
    // The file the cleanup comes to second, held open by this process.
    const QStringList order = QDir(data("SchedulerData/sess")).entryList(QDir::Files, QDir::NoSort);
    QCOMPARE(order.size(), 2);
    QFile held(data("SchedulerData/sess/") + order[1]);
    QVERIFY(held.open(QIODevice::ReadOnly));
    m_process = std::make_unique<HxTestProcess>();
    m_process->setProcessEnvironment(environment());
    QVERIFY(m_process->startAndWait(qEnvironmentVariable("HX_STAGE_DIR") + "/Windows/MivonLiveTV", {}));
    // The file is released only after the first timer line, so the cleanup has certainly met it
    // while it was held.
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains("____timer count is:    1"), 20000);
    held.close();
    QVERIFY(m_process->waitForFinished(30000));
    QCOMPARE(m_process->exitCode(), 0);
    // The object name depends on the time, not the file name: a.log has stamp1 and b.log stamp2,
    // so an order of b, a makes stamp2 the first.
    const QString first
        = order[0] == "a.log" ? filePart("sess", stamp1, "log") : filePart("sess", stamp2, "log");
    const QString second
        = order[1] == "a.log" ? filePart("sess", stamp1, "log") : filePart("sess", stamp2, "log");
    // Exactly one request each: the file sent before the stop must not be sent again when probing
    // resumes.
    QCOMPARE(putCount("Mivon Live TV/sess/logfiles/" + first), 1);
    QCOMPARE(putCount("Mivon Live TV/sess/logfiles/" + second), 1);
    QVERIFY(!QFile::exists(data("SchedulerData/sess")));
}

void tst_ClientCleanup::heldFileGivesUpAtTheLimit()
{
    makeFile(data("SchedulerData/sess/a.log"), "a", stamp1);
    // Stays open until the test ends, so every probe fails.
    QFile held(data("SchedulerData/sess/a.log"));
    QVERIFY(held.open(QIODevice::ReadOnly));
    QVERIFY2(runCleanup(environment()), qPrintable(m_process->report()));
    QCOMPARE(m_process->exitCode(), 0);
    const QString text = logs();
    // Five timer lines, then the message that gives up. There are no program logs of earlier runs
    // here and the held file is never sent, so the server sees no request.
    QCOMPARE(text.count("____timer count is:"), 5);
    QVERIFY(text.contains("____check permission failed, timer count is zero!!!"));
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(QFile::exists(data("SchedulerData/sess/a.log")));
}

void tst_ClientCleanup::secondCleanupSendsNothing()
{
    makeFixture();
    // This test holds the lock a first cleanup would hold.
    HxNamedMutex first(QStringLiteral("hxlive-cleanup"));
    // Held until the function returns, and so for the whole run of the program, which must exit
    // with 0 and leave all files alone.
    QVERIFY(first.tryLock());
    QElapsedTimer timer;
    timer.start();
    QVERIFY2(runCleanup(environment(), 20000), qPrintable(m_process->report()));
    QCOMPARE(m_process->exitCode(), 0);
    QVERIFY(logs().contains(" INF Hx.UploadLogManager clean up is alreay run, so exit"));
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(QFile::exists(data("SchedulerData/sess.1/run.log")));
    QVERIFY(QFile::exists(data("logs/MivonLiveTV-core-20240305-060000-11.utf8.log")));
}

void tst_ClientCleanup::developerModeSendsNothing()
{
    makeFixture();
    // The file is empty: that it exists beside the program's root is what counts.
    makeFile(m_scratch->filePath("root/Windows/DeveloperMode.ini"), "");
    QVERIFY2(runCleanup(environment(), 20000), qPrintable(m_process->report()));
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(!logs().contains("Hx.UploadLogManager"));
    QVERIFY(QFile::exists(data("SchedulerData/sess.1/run.log")));
    QVERIFY(QFile::exists(data("logs/MivonLiveTV-core-20240305-060000-11.utf8.log")));
}

void tst_ClientCleanup::realRunCleansUpAfterTheCore()
{
    makeFile(data("SchedulerData/sess/run.log"), "scheduler log", stamp1);
    // The scratch install folder finds the staged plugins as an installed
    // program would.
    QVERIFY(
        QFile::link(qEnvironmentVariable("HX_STAGE_DIR") + "/imports", m_scratch->filePath("root/imports")));
    QProcessEnvironment env = environment();
    // Without the route the program starts as a user would start it, and its process is the core.
    env.remove("HX_SCHEDULER_ROUTE");
    m_process = std::make_unique<HxTestProcess>();
    m_process->setProcessEnvironment(env);
    QVERIFY(m_process->startAndWait(qEnvironmentVariable("HX_STAGE_DIR") + "/Windows/MivonLiveTV", {}));
    qint64 guardian = 0;
    // The guardian appears some time after the start, so the lookup is repeated until it gives a
    // process id.
    QTRY_VERIFY((guardian = guardianOf(m_process->processId())) != 0);
    QList<qint64> login;
    QTRY_VERIFY_WITH_TIMEOUT((login = routeProcesses(guardian, "/loginUi")).size() == 1, 10000);

    // A route process that crashes leaves its dump, once it runs its route.
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains("/login step 1:"), 10000);
    // Announced before the signal, so the test process helper already knows of the crash when it
    // happens.
    m_process->expectCrash(login[0]);
    QVERIFY(::kill(pid_t(login[0]), SIGSEGV) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        !QDir(data("crashes")).entryList({"MivonLiveTV-loginUi-*.dmp"}, QDir::Files).isEmpty(), 10000);
    QTRY_VERIFY(!isRunning(login[0]));
    // The guardian starts the login again; one that is still reaching for
    // the core when the core goes ends its route with a failure code, which
    // is not what this test looks at.
    QTRY_VERIFY_WITH_TIMEOUT(logs().count("/login step 1:") >= 2, 20000);

    // The core's end ends the run; the guardian's cleanup uploads.
    const QString coreLog
        = QDir(data("logs")).entryList({"MivonLiveTV-core-*.utf8.log"}, QDir::Files).value(0);
    // The name is taken while the core still runs, because the cleanup later moves the log out of
    // this folder.
    QVERIFY(!coreLog.isEmpty());
    // Ends the core without a chance to shut down, so the upload below has to come from the
    // guardian's cleanup.
    m_process->killNow();
    // The guardian outlives the core until its cleanup is done; once it is gone, the bucket and
    // the folders have their final state.
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(guardian), 60000);
    QVERIFY(m_bucket->contains("HxLiveLog/" + coreLog));
    QCOMPARE(m_bucket->object("Mivon Live TV/sess/logfiles/" + filePart("sess", stamp1, "log")),
             QByteArray("scheduler log"));
    QVERIFY(!QFile::exists(data("SchedulerData/sess")));
    QCOMPARE(QDir(data("logs")).entryList({"MivonLiveTV-cleanup-*.utf8.log"}, QDir::Files).size(), 1);
    // Nothing of the run stays in the user's runtime folder.
    QCOMPARE(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// Needs no display, as only a QCoreApplication is created.
QTEST_GUILESS_MAIN(tst_ClientCleanup)
#include "tst_client_cleanup.moc"
