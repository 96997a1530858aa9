/*
 * Runs downloads against a local HTTP test server and checks the signals a task emits, what is on
 * disk afterwards and which requests the server received. A case registers a route, starts a
 * download into its own folder and hands the task to waitForTask(), which runs events until the
 * task is gone and returns what it emitted. The stop case watches its task with signal spies
 * instead and deletes it itself. Server, temporary directory and round counter are shared, so
 * init() has to clear routes and requests and make a new folder before the next case.
 */
#include "hxdownloadmanager.h"
#include "hxdownloadtask.h"

#include "hxtesthttpserver.h"
#include <hxtestlogcapture.h>
#include "hxtestutils.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

struct Outcome
{
    QList<QPair<QString, int>> finished;
    QStringList progress;
    // False after waitForTask() means that the time-out passed with the task still alive.
    bool deleted = false;
};

// Connects after download() has returned, so it counts on the task emitting nothing before the
// event loop runs again. The task has to delete itself, as that alone ends the wait early.
Outcome waitForTask(HxDownloadTask *task, int timeoutMs = 15000)
{
    Outcome outcome;
    QPointer<HxDownloadTask> guard(task);
    QObject::connect(task, &HxDownloadTask::finished,
                     [&](const QString &name, int status) { outcome.finished << qMakePair(name, status); });
    QObject::connect(task, &HxDownloadTask::progress,
                     [&](const QString &value) { outcome.progress << value; });
    QTest::qWaitFor([&] { return guard.isNull(); }, timeoutMs);
    outcome.deleted = guard.isNull();
    return outcome;
}

} // namespace

class TestHxDownloadManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Has to stay first: the cases below call instance() from the main thread, and after that the
    // four threads would no longer race to create it.
    void oneManagerForAllThreads();
    void savesTheBody_data();
    void savesTheBody();
    void takesTheServerFileName_data();
    void takesTheServerFileName();
    void failuresLeaveTheTargetAlone_data();
    void failuresLeaveTheTargetAlone();
    void logShowsNoQueryOrUserInfo();
    void retriesUntilItWorks();
    void unwritableTargetIsAFailure();
    void stopDownloadEndsSilently();

private:
    QString url(const QString &name) const
    {
        return m_server.url(QStringLiteral("/files/") + name).toString();
    }
    QString target(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
    QString m_folder;
    // Raised before use and not reset: the first case gets outer/case1. Data rows count as cases,
    // since init() runs before each of them.
    int m_round = 0;
};

void TestHxDownloadManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.start());
}

void TestHxDownloadManager::init()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    // A fresh folder per case, inside one that must stay untouched.
    m_folder = m_dir.filePath(QStringLiteral("outer/case%1").arg(++m_round));
    QVERIFY(QDir().mkpath(m_folder));
}

void TestHxDownloadManager::oneManagerForAllThreads()
{
    std::atomic<HxDownloadManager *> fromThreads[4] = {};
    std::vector<std::thread> threads;
    for (auto &slot : fromThreads)
        threads.emplace_back([&slot] { slot = HxDownloadManager::instance(); });
    // The main thread handles no events while it joins, so instance() must not depend on it doing
    // so, or this would hang.
    for (auto &thread : threads)
        thread.join();
    HxDownloadManager *manager = HxDownloadManager::instance();
    for (auto &slot : fromThreads)
        QCOMPARE(slot.load(), manager);
    // The manager may have been created on a worker that has ended by now. It has to belong to the
    // main thread, or events sent to it would not be handled.
    QCOMPARE(manager->thread(), QCoreApplication::instance()->thread());
    // Retried while events run, as a parent can only be set from the object's own thread and may
    // follow in a later event.
    QTRY_COMPARE(manager->parent(), QCoreApplication::instance());

    // And it works from here.
    m_server.addRoute("GET", QStringLiteral("/files/t.txt"), HxTestHttpResponse(200, "threads"));
    const Outcome outcome = waitForTask(manager->download(url("t.txt"), target("t.txt")));
    QCOMPARE(outcome.finished, (QList<QPair<QString, int>> {{target("t.txt"), 200}}));
}

void TestHxDownloadManager::savesTheBody_data()
{
    QTest::addColumn<bool>("progress");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("with progress") << true << hxtest::patternData(400 * 1024);
    QTest::newRow("without progress") << false << hxtest::patternData(400 * 1024);
    // This row asks for progress too, but expects none, as there is no total to take a percentage
    // of.
    QTest::newRow("empty body") << true << QByteArray();
}

void TestHxDownloadManager::savesTheBody()
{
    QFETCH(bool, progress);
    QFETCH(QByteArray, body);
    m_server.addRoute("GET", QStringLiteral("/files/a.bin"),
                      HxTestHttpResponse(200, body).withChunked(32 * 1024).withHeader(
                          "Content-Length", QByteArray::number(body.size())));
    QVERIFY(hxtest::writeFile(target("a.bin"), "an older copy"));
    HxDownloadTask *task = progress
        ? HxDownloadManager::instance()->download(url("a.bin"), target("a.bin"), true)
        : HxDownloadManager::instance()->download(url("a.bin"), target("a.bin"));
    const Outcome outcome = waitForTask(task);
    QVERIFY(outcome.deleted);
    QCOMPARE(outcome.finished, (QList<QPair<QString, int>> {{target("a.bin"), 200}}));
    // Replaced as a whole, an empty body by an empty file; nothing else left.
    QCOMPARE(hxtest::readFile(target("a.bin")), body);
    QVERIFY(QFileInfo::exists(target("a.bin")));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("a.bin")});
    if (!progress || body.isEmpty()) {
        QVERIFY(outcome.progress.isEmpty());
        return;
    }
    QVERIFY(!outcome.progress.isEmpty());
    QCOMPARE(outcome.progress.last(), QStringLiteral("100"));
    for (int i = 1; i < outcome.progress.size(); ++i)
        QVERIFY(outcome.progress.at(i).toInt() >= outcome.progress.at(i - 1).toInt());
    QCOMPARE(m_server.lastRequest().headers.size() <= 6, true); // a plain GET: nothing of ours added
    QVERIFY(!m_server.lastRequest().hasHeader("Authorization"));
}

// A usable server name replaces the last part of the target and gets the first free number from 1
// up, even in an empty folder: lesson.mp4 becomes lesson-1.mp4. With no usable name the caller's
// saved.bin is kept without a number.
void TestHxDownloadManager::takesTheServerFileName_data()
{
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("attachment; filename=lesson.mp4") << QStringList()
                           << "lesson-1.mp4";
    QTest::newRow("first number taken")
        << QByteArray("attachment; filename=lesson.mp4") << QStringList {"lesson-1.mp4"} << "lesson-2.mp4";
    QTest::newRow("UTF-8 form") << QByteArray("attachment; filename*=UTF-8''lesson.mp4") << QStringList()
                                << "lesson-1.mp4";
    // The extended form wins although the plain one comes first.
    QTest::newRow("both forms") << QByteArray("attachment; filename=\"x.mp4\"; filename*=UTF-8''lesson.mp4")
                                << QStringList() << "lesson-1.mp4";
    QTest::newRow("percent-encoded") << QByteArray(
        "attachment; filename*=UTF-8''%E7%AC%AC%E4%B8%80%E8%AF%BE.mp4")
                                     << QStringList() << QStringLiteral("第一课-1.mp4");
    QTest::newRow("quoted") << QByteArray("attachment; filename=\"lesson.mp4\"") << QStringList()
                            << "lesson-1.mp4";
    QTest::newRow("spaces dropped") << QByteArray("attachment; filename=my lesson.mp4") << QStringList()
                                    << "mylesson-1.mp4";
    QTest::newRow("no extension") << QByteArray("attachment; filename=README") << QStringList() << "README-1";
    QTest::newRow("parent folders") << QByteArray("attachment; filename=../../evil.mp4") << QStringList()
                                    << "evil-1.mp4";
    // Escapes are decoded in the plain form as well, and before the folders are cut off; the other
    // way round, ../../evil.mp4 would come out.
    QTest::newRow("encoded parent folders")
        << QByteArray("attachment; filename=..%2F..%2Fevil.mp4") << QStringList() << "evil-1.mp4";
    QTest::newRow("backslashes") << QByteArray("attachment; filename=..\\..\\evil.mp4") << QStringList()
                                 << "evil-1.mp4";
    QTest::newRow("absolute") << QByteArray("attachment; filename=/etc/evil.mp4") << QStringList()
                              << "evil-1.mp4";
    QTest::newRow("only dots") << QByteArray("attachment; filename=..") << QStringList() << "saved.bin";
    QTest::newRow("folder only") << QByteArray("attachment; filename=../") << QStringList() << "saved.bin";
    QTest::newRow("no file name") << QByteArray("inline") << QStringList() << "saved.bin";
}

void TestHxDownloadManager::takesTheServerFileName()
{
    QFETCH(QByteArray, disposition);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    for (const QString &name : existing)
        QVERIFY(hxtest::writeFile(target(name), "already here"));
    m_server.addRoute("GET", QStringLiteral("/files/lesson"),
                      HxTestHttpResponse(200, "movie").withHeader("Content-Disposition", disposition));
    const Outcome outcome
        = waitForTask(HxDownloadManager::instance()->download(url("lesson"), target("saved.bin"), true));
    // finished() reports the path that was written, not the one asked for.
    QCOMPARE(outcome.finished, (QList<QPair<QString, int>> {{target(expected), 200}}));
    QCOMPARE(hxtest::readFile(target(expected)), QByteArray("movie"));
    for (const QString &name : existing)
        QCOMPARE(hxtest::readFile(target(name)), QByteArray("already here"));
    // Nothing landed outside the target's folder.
    QCOMPARE(QDir(m_dir.filePath(QStringLiteral("outer"))).entryList(QDir::Files | QDir::Hidden),
             QStringList());
    // The folder is outer/caseN, so ../evil.mp4 would land in outer and ../../evil.mp4 here, two
    // levels up.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestHxDownloadManager::failuresLeaveTheTargetAlone_data()
{
    QTest::addColumn<HxTestHttpResponse>("response");
    QTest::addColumn<int>("status");
    QTest::newRow("not found") << HxTestHttpResponse(404, "no such lesson") << 404;
    // The server said 200, but the task reports 408 itself when no bytes come for the stall
    // time-out.
    QTest::newRow("stalled") << HxTestHttpResponse(200, hxtest::patternData(200000)).withStallAfter(4000)
                             << 408;
    QTest::newRow("accepted, never answered") << HxTestHttpResponse::noAnswer() << 408;
    QTest::newRow("headers, then nothing")
        << HxTestHttpResponse(200, hxtest::patternData(200000)).withStallAfter(0) << 408;
    // A connection closed after 4000 of 200000 bytes counts as no valid answer: the status is 0,
    // not the 200 from the headers.
    QTest::newRow("cut short") << HxTestHttpResponse(200, hxtest::patternData(200000)).withCloseAfter(4000)
                               << 0;
    QTest::newRow("server error") << HxTestHttpResponse(502) << 502;
}

void TestHxDownloadManager::failuresLeaveTheTargetAlone()
{
    QFETCH(HxTestHttpResponse, response);
    QFETCH(int, status);
    m_server.addRoute("GET", QStringLiteral("/files/bad"), response);
    QVERIFY(hxtest::writeFile(target("kept.mp4"), "the old lesson"));
    HxDownloadTask *task = HxDownloadManager::instance()->download(url("bad"), target("kept.mp4"));
    // The default has to be read before it is replaced. With 300 ms, five stalled tries take about
    // 1.5 s, well within the 15 s of waitForTask().
    QCOMPARE(task->stallTimeout(), 60000);
    task->setStallTimeout(300);
    const Outcome outcome = waitForTask(task);
    QCOMPARE(outcome.finished, (QList<QPair<QString, int>> {{target("kept.mp4"), status}}));
    // Five of ours; Qt itself sends a request again when a kept-alive
    // connection closes under it.
    if (status == 0)
        QVERIFY(m_server.requestCount() >= 5);
    else
        QCOMPARE(m_server.requestCount(), 5);
    QCOMPARE(hxtest::readFile(target("kept.mp4")), QByteArray("the old lesson"));
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("kept.mp4")});
    if (status == 408) {
        // Each stalled request was given up after the stall time-out, not later.
        const QList<HxTestHttpRequest> requests = m_server.requests();
        for (int i = 1; i < requests.size(); ++i) {
            const qint64 gap = requests.at(i).receivedMs - requests.at(i - 1).receivedMs;
            // The window around 300 ms leaves 50 ms below for timer inaccuracy and 1200 ms above
            // for a slow machine. The first gap counts too, so the new time-out has to hold for
            // the first request, though it is set only after download() has returned.
            QVERIFY2(gap >= 250 && gap < 1500, qPrintable(QString::number(gap)));
        }
    }
}

void TestHxDownloadManager::logShowsNoQueryOrUserInfo()
{
    m_server.addRoute("GET", QStringLiteral("/files/private.mp4"), HxTestHttpResponse(404));
    QUrl address = m_server.url(QStringLiteral("/files/private.mp4?token=tk-4f3e2d"));
    address.setUserInfo(QStringLiteral("viewer:pw-1a2b3c"));
    HxTestLogCapture log;
    // toString() keeps the user name and password by default, so both are passed to download().
    const Outcome outcome
        = waitForTask(HxDownloadManager::instance()->download(address.toString(), target("private.mp4")));
    QCOMPARE(outcome.finished.size(), 1);
    QCOMPARE(outcome.finished.at(0).second, 404);
    // The address reached the server whole.
    QCOMPARE(m_server.lastRequest().query.queryItemValue(QStringLiteral("token")),
             QStringLiteral("tk-4f3e2d"));
    const QString text = log.text();
    // An empty log would pass the two checks after this one; the path has to be there to show that
    // the address was logged at all.
    QVERIFY2(text.contains(QLatin1String("/files/private.mp4")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("tk-4f3e2d")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("pw-1a2b3c")), qPrintable(text));
}

void TestHxDownloadManager::retriesUntilItWorks()
{
    m_server.addRoute("GET", QStringLiteral("/files/late"),
                      QList<HxTestHttpResponse> {HxTestHttpResponse(503),
                                                 HxTestHttpResponse(200, "partial").withCloseAfter(3),
                                                 HxTestHttpResponse(200, "complete")});
    const Outcome outcome
        = waitForTask(HxDownloadManager::instance()->download(url("late"), target("late.txt")));
    QCOMPARE(outcome.finished, (QList<QPair<QString, int>> {{target("late.txt"), 200}}));
    // Bytes of the broken try must not be kept, or the file would read parcomplete.
    QCOMPARE(hxtest::readFile(target("late.txt")), QByteArray("complete"));
    QCOMPARE(m_server.requestCount(), 3);
}

void TestHxDownloadManager::unwritableTargetIsAFailure()
{
    m_server.addRoute("GET", QStringLiteral("/files/x"), HxTestHttpResponse(200, "data"));
    const QString nowhere = target(QStringLiteral("no/such/folder/x.bin"));
    // Both warnings have to come, since QTest fails a test whose ignored message does not appear.
    // The first may use either wording, the second has to be a save failure.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot (write|save) ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot save ")));
    const Outcome outcome = waitForTask(HxDownloadManager::instance()->download(url("x"), nowhere));
    // The server answered 200, but a body that cannot be stored is reported as status 0.
    QCOMPARE(outcome.finished, (QList<QPair<QString, int>> {{nowhere, 0}}));
    QVERIFY(!QFileInfo::exists(nowhere));
}

void TestHxDownloadManager::stopDownloadEndsSilently()
{
    // Qt reports progress at most every 100 ms: the delay lets the first
    // report come with the first bytes.
    m_server.addRoute(
        "GET", QStringLiteral("/files/long"),
        HxTestHttpResponse(200, hxtest::patternData(100000)).withDelay(150).withStallAfter(37000));
    QVERIFY(hxtest::writeFile(target("long.mp4"), "the old lesson"));
    HxDownloadTask *task = HxDownloadManager::instance()->download(url("long"), target("long.mp4"), true);
    // Longer than the 150 ms delay of the answer; a shorter one would end the first request before
    // any byte came.
    task->setStallTimeout(200);
    QSignalSpy progress(task, &HxDownloadTask::progress);
    QSignalSpy finished(task, &HxDownloadTask::finished);
    QVERIFY(progress.wait(5000));
    // The whole percentage of what has come so far.
    const int percent = progress.at(0).at(0).toString().toInt();
    // 37000 of 100000 bytes are 37 percent, the most that can be reported before the stall.
    QVERIFY2(percent >= 1 && percent <= 37, qPrintable(progress.at(0).at(0).toString()));
    task->stopDownload();
    // Had it not stopped, the stall would have started a second request.
    QTest::qWait(600);
    // The 600 ms cover three stall time-outs of 200 ms, so a second request would have shown by
    // now. A stopped task emits no finished() at all.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(hxtest::readFile(target("long.mp4")), QByteArray("the old lesson"));
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("long.mp4")});
    // waitForTask() would wait in vain here: a stopped task is not expected to delete itself, so
    // its owner does.
    delete task;
}

QTEST_GUILESS_MAIN(TestHxDownloadManager)
#include "tst_hxdownloadmanager.moc"
