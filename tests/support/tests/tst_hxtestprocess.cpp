/*
 * Tests the child-process wrapper and the port helpers against real processes: shells, sleeps and
 * a second copy of this executable. main() chooses the role before Qt Test starts: with
 * --hold-child the program becomes a parent that holds one child, and childDiesWithItsParent()
 * kills it. The helpers at the top read /proc, so the tests can watch processes they did not start
 * themselves and can tell when a shell is ready for a signal. The crash cases send their notes to
 * a temporary folder through the environment and judge them by what lies there afterwards.
 */
#include "hxtestprocess.h"
#include "hxtestutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Alive means: there and not a zombie (an orphan's new parent may be slow to reap it).
bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The entry is gone once the process has been reaped, so a failed open means dead.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name may itself hold spaces and brackets, so the fields are counted from the
    // last ')'. In "123 (sh) S 1" it stands at index 7 and the state letter at index 9, close + 2.
    const int close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) != "Z";
}

// Whether the shell of `pid` has come to its `sleep`, itself (exec) or as a
// child: every trap its script sets is in place by then.
bool reachedSleep(qint64 pid)
{
    const auto commandOf = [](const QString &stat) {
        QFile file(stat);
        // A process may end between the listing of /proc and this read; the empty text that
        // results matches nothing.
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    };
    const auto isSleep = [](const QByteArray &stat) { return stat.contains(" (sleep) "); };
    if (isSleep(commandOf(QStringLiteral("/proc/%1/stat").arg(pid))))
        return true;
    // The space ends the number, so that parent 12 does not match a child of 123.
    const QByteArray parent = QByteArray::number(pid) + ' ';
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = commandOf(QStringLiteral("/proc/%1/stat").arg(entry));
        // "<pid> (<comm>) <state> <ppid> ..."
        const int close = stat.lastIndexOf(')');
        // From the ')' it is four characters to the parent's pid: "124 (sleep) S 123" has them at
        // 10 and 14.
        if (close > 0 && isSleep(stat) && stat.mid(close + 4).startsWith(parent))
            return true;
    }
    return false;
}

// Helper mode of this executable: starts a long sleep through HxTestProcess,
// prints its pid and waits to be killed, so the test can kill a parent.
int holdChild(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    HxTestProcess child;
    if (!child.startAndWait(QStringLiteral("sleep"), { QStringLiteral("60") }))
        return 2;
    std::printf("%lld\n", child.processId());
    // Standard output is a pipe here and so fully buffered: without the flush the pid would stay
    // in this process while it pauses, and the test would time out.
    std::fflush(stdout);
    ::pause();
    return 0;
}

} // namespace

class TestHxTestProcess : public QObject
{
    Q_OBJECT

private slots:
    void childDiesWithItsParent();
    void stop_data();
    void stop();
    void ownProcessGroupTakesHelpersDown();
    void unexpectedEndsAreNoted_data();
    void unexpectedEndsAreNoted();
    void outputIsCollected_data();
    void outputIsCollected();
    void freeLoopbackPortsAreDistinctAndUsable();
    void waitForPortGivesUpWhenTheServerDied();
};

// The parent is killed with SIGKILL, which leaves it no chance to clean up. The child's end
// therefore cannot depend on any code of the parent still running, such as a destructor.
void TestHxTestProcess::childDiesWithItsParent()
{
    QProcess parent;
    parent.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--hold-child") });
    QVERIFY(parent.waitForStarted());
    QVERIFY2(parent.waitForReadyRead(5000), parent.readAllStandardError().constData());
    const qint64 childPid = parent.readLine().trimmed().toLongLong();
    QVERIFY(childPid > 0);
    QVERIFY(processAlive(childPid));

    parent.kill();
    QVERIFY(parent.waitForFinished());
    // The child's end comes some time after the parent's, and nobody here can wait for a
    // grandchild, so its pid is polled.
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(childPid), 5000);
}

void TestHxTestProcess::stop_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("endsOnSigterm");

    QTest::newRow("honours SIGTERM") << QStringLiteral("exec sleep 30") << true;
    // An ignored signal stays ignored across exec, so the sleep that replaces the shell ignores
    // SIGTERM too. A trap with a command would be reset by the exec.
    QTest::newRow("ignores SIGTERM") << QStringLiteral("trap '' TERM; exec sleep 30") << false;
}

void TestHxTestProcess::stop()
{
    QFETCH(QString, script);
    QFETCH(bool, endsOnSigterm);

    HxTestProcess process;
    QVERIFY(process.startAndWait(QStringLiteral("sh"), { QStringLiteral("-c"), script }));
    const qint64 pid = process.processId();
    // A SIGTERM that came before the trap would end the shell, and the "ignores" row would see
    // true instead of false.
    QTRY_VERIFY(reachedSleep(pid)); // its trap is set

    // The result tells whether SIGTERM was enough within 500 ms. The process must be gone in both
    // cases, as the next lines check.
    QCOMPARE(process.stop(500), endsOnSigterm);
    QCOMPARE(process.state(), QProcess::NotRunning);
    QVERIFY(!processAlive(pid));
    QCOMPARE(process.lastProcessId(), pid);
}

void TestHxTestProcess::ownProcessGroupTakesHelpersDown()
{
    HxTestProcess process;
    process.setOwnProcessGroup(true);
    QVERIFY(process.startAndWait(
        QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $!; wait") }));
    // The newline shows that the pid has been written in full; a read before it could give a part
    // of the number.
    QTRY_VERIFY(process.output().contains('\n'));
    const qint64 helperPid = process.output().trimmed().toLongLong();
    QVERIFY(processAlive(helperPid));

    process.stop(2000);
    // The sleep is the shell's child, not ours: stop() returning says nothing of it, so its end is
    // awaited apart.
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(helperPid), 5000);
}

void TestHxTestProcess::unexpectedEndsAreNoted_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("signalSent"); // by the test, through the object; 0: none
    QTest::addColumn<bool>("expected");  // expectCrash() for the child
    QTest::addColumn<bool>("noted");

    // $DUMPS is the child's crashes folder; a dump is named as the crash
    // handler names it, after the pid of the process that crashed.
    QTest::newRow("clean exit") << QStringLiteral("exit 0") << 0 << false << false;
    QTest::newRow("failure exit is the test's to judge") << QStringLiteral("exit 3") << 0 << false << false;
    // The shell signals itself ($$ is its own pid), so the object knows of no signal sent by the
    // test and has to take the end for a crash.
    QTest::newRow("crash") << QStringLiteral("kill -SEGV $$") << 0 << false << true;
    QTest::newRow("sanitizer abort") << QStringLiteral("kill -ABRT $$") << 0 << false << true;
    QTest::newRow("crash the test wants") << QStringLiteral("kill -SEGV $$") << 0 << true << false;
    QTest::newRow("stopped by the test") << QStringLiteral("exec sleep 30") << SIGTERM << false << false;
    QTest::newRow("killed by the test") << QStringLiteral("exec sleep 30") << SIGKILL << false << false;
    // The sleep runs in the background because a shell runs a trap at once during wait, but only
    // after a foreground command has ended. The test's SIGTERM thus leads to a SIGSEGV, which is
    // noted although a stop was asked for.
    QTest::newRow("crash while stopping") << QStringLiteral("trap 'kill -SEGV $$' TERM; sleep 30 & wait")
                                          << SIGTERM << false << true;
    // The shell exits with 0 and the pid in the dump's name, 4242, is not meant to be its own: the
    // new file alone has to cause the note.
    QTest::newRow("dump of a route process")
        << QStringLiteral("mkdir -p \"$DUMPS\"; echo SIGSEGV >\"$DUMPS/prog-loginUi-1700000000-4242.dmp\"")
        << 0 << false << true;
    // Here the name ends in the shell's own pid, so expectCrash() has to cover the dump as well as
    // the signal.
    QTest::newRow("dump of its own crash the test wants")
        << QStringLiteral("mkdir -p \"$DUMPS\"; echo SIGSEGV >\"$DUMPS/prog-core-1700000000-$$.dmp\"; kill -SEGV $$")
        << 0 << true << false;
}

void TestHxTestProcess::unexpectedEndsAreNoted()
{
    QFETCH(QString, script);
    QFETCH(int, signalSent);
    QFETCH(bool, expected);
    QFETCH(bool, noted);

    // The notes of this test's children go to a folder of its own, not to
    // the runner's, which would fail this test for the cases meant to be noted.
    QTemporaryDir dir;
    const QByteArray runnerReports = qgetenv("HX_TEST_REPORTS");
    const QString reports = dir.filePath(QStringLiteral("reports"));
    QVERIFY(QDir().mkpath(reports));
    qputenv("HX_TEST_REPORTS", reports.toLocal8Bit());
    // A failing QVERIFY returns from the function at once; the guard puts the runner's folder back
    // on that path too.
    const auto restore = qScopeGuard([&] { qputenv("HX_TEST_REPORTS", runnerReports); });

    // A dump a test wrote before the start is a fixture, not a crash.
    const QString dumps = dir.filePath(QStringLiteral("data/crashes"));
    QVERIFY(QDir().mkpath(dumps + QStringLiteral("/oldDumpFile")));
    QFile fixture(dumps + QStringLiteral("/oldDumpFile/prog-core-1600000000-77.dmp"));
    QVERIFY(fixture.open(QIODevice::WriteOnly) && fixture.write("old") == 3);
    fixture.close();
    // Read after the qputenv() above, so the child inherits the temporary reports folder as well.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HX_DATA_PATH"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("DUMPS"), dumps);

    {
        // The block ends the object's life before the folder is read, so that whatever it notes up
        // to its destruction is counted.
        HxTestProcess process;
        process.setOwnProcessGroup(true); // the shell's sleep goes down with it
        process.setProcessEnvironment(environment);
        if (expected)
            process.expectCrash();
        QVERIFY(process.startAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), script}));
        if (signalSent) {
            QTRY_VERIFY(reachedSleep(process.processId())); // its trap is set
            if (signalSent == SIGTERM)
                process.stop(5000);
            else
                QVERIFY(process.sendSignal(signalSent));
        }
        // waitForFinished() returns false for a process that has already ended, as after stop(),
        // hence the second condition.
        QVERIFY(process.waitForFinished(10000) || process.state() == QProcess::NotRunning);
    }
    const QStringList notes = QDir(reports).entryList(QDir::Files);
    QString text;
    for (const QString &name : notes)
        text += QString::fromLocal8Bit(hxtest::readFile(reports + QLatin1Char('/') + name));
    // With noted true the folder must hold a file (false != true); with noted false it must be
    // empty (true != false). The text of the notes explains a failure.
    QVERIFY2(notes.isEmpty() != noted, qPrintable(text));
}

void TestHxTestProcess::outputIsCollected_data()
{
    QTest::addColumn<bool>("toLogFile");
    QTest::newRow("pipe") << false;
    QTest::newRow("log file") << true;
}

void TestHxTestProcess::outputIsCollected()
{
    QFETCH(bool, toLogFile);

    QTemporaryDir dir;
    HxTestProcess process;
    if (toLogFile)
        process.setLogFile(dir.filePath(QStringLiteral("out.log")));
    QVERIFY(process.startAndWait(QStringLiteral("sh"),
        { QStringLiteral("-c"), QStringLiteral("echo to-stdout; echo to-stderr >&2; exit 3") }));
    QVERIFY(process.waitForFinished());

    const QByteArray output = process.output();
    QVERIFY2(output.contains("to-stdout") && output.contains("to-stderr"), output.constData());
    const QString report = process.report();
    QVERIFY2(report.contains(QLatin1String("exit code 3")) && report.contains(QLatin1String("to-stderr")),
        qPrintable(report));
    if (toLogFile)
        QCOMPARE(hxtest::readFile(process.logFile()), output);
}

void TestHxTestProcess::freeLoopbackPortsAreDistinctAndUsable()
{
    QSet<quint16> seen;
    QList<QTcpServer *> servers;
    // Each server stays open until the end, so all 40 ports are in use side by side.
    for (int i = 0; i < 40; ++i) {
        const quint16 port = hxtest::freeLoopbackPort();
        QVERIFY(port != 0);
        QVERIFY2(!seen.contains(port), "the same port was handed out twice");
        seen.insert(port);
        auto *server = new QTcpServer(this);
        QVERIFY2(server->listen(QHostAddress::LocalHost, port), qPrintable(server->errorString()));
        servers.append(server);
    }
    // Out of the ephemeral range, so outgoing connections cannot steal them.
    const QList<QByteArray> range
        = hxtest::readFile(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range")).simplified().split(' ');
    // The file holds two numbers with a tab between them, which simplified() turns into a space.
    // If it cannot be read, split() gives one empty item and the check is left out.
    if (range.size() == 2) {
        for (quint16 port : qAsConst(seen))
            QVERIFY(port < range.at(0).toInt() || port > range.at(1).toInt());
    }
    qDeleteAll(servers);
}

void TestHxTestProcess::waitForPortGivesUpWhenTheServerDied()
{
    const quint16 port = hxtest::freeLoopbackPort();
    QVERIFY(!hxtest::isPortOpen(port));

    HxTestProcess dying;
    QVERIFY(dying.startAndWait(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("exit 1") }));
    QElapsedTimer timer;
    timer.start();
    // The dead process is passed along so that the wait can end early: 20 of the 30 seconds are
    // allowed, which leaves a slow machine room but still catches a full wait.
    QVERIFY(!hxtest::waitForPort(port, 30000, &dying));
    QVERIFY2(timer.elapsed() < 20000, "waited for the full time-out although the server was gone");

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    // No event loop runs during this wait; the kernel completes a connection to a listening socket
    // without one.
    QVERIFY(hxtest::waitForPort(port, 2000));
}

int main(int argc, char *argv[])
{
    // Comes before the application object below, as holdChild() makes its own and a process may
    // have only one.
    if (argc > 1 && qstrcmp(argv[1], "--hold-child") == 0)
        return holdChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestHxTestProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxtestprocess.moc"
