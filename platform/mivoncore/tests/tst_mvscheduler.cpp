// The scheduler seen from outside: a helper program of routes is started as
// a user would start it, and what happens is read from /proc and the logs.
#include <mvtestproc.h>

#include <hxtestprocess.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mvtest;

class tst_MvScheduler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstProcessSeesItsCommandLine();
    void calledRouteGetsExactlyItsArguments_data();
    void calledRouteGetsExactlyItsArguments();
    void unregisteredRouteStartsNothing();
    void callOfRunningRouteEndsTheOldProcessFirst();
    void routeReturningFalseEndsItsProcess();
    void quitReachesTheRouteFromAnotherProcess();
    void quitReachesOnlyItsOwnRun();
    void quitOfTheCoreEndsTheRunAndCleansUpOnce();
    void killedCoreEndsTheRunAndCleansUpOnce();
    void killedRouteStartsAgainUntilItKeepsEnding();
    void killedRouteThatCannotStartAgainEndsTheRun();
    void killedGuardianEndsTheRunAndCleansUpOnce();
    void killedGuardianEndsARouteStillStarting();
    void secondStartBringsTheRunForward();
    void runFolderIsPrivateAndRefusesOtherUsers();
    void logLinesAndSettings();
    void routeEndsAreNotedWithTheirCodes();

private:
    void startCore(const QStringList &arguments = {}, const QString &program = QString());
    void command(const QByteArray &line);
    QString logs() const;
    QStringList cleanupLines() const;
    QString runFolder() const;
    QStringList ends() const;

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<HxTestProcess> m_core;
    qint64 m_guardian = 0;
};

void tst_MvScheduler::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    qputenv("HX_DATA_PATH", m_data->path().toUtf8());
    // The helper's routes end with failure codes on purpose: their notes go
    // here, not to the test runner's.
    qputenv("HX_SCHEDULER_END_LOG", m_data->filePath(QStringLiteral("ends.txt")).toUtf8());
}

void tst_MvScheduler::cleanup()
{
    if (m_core)
        m_core->killNow();
    // Whatever the case did, the run must end by itself once its core is gone.
    if (m_guardian)
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_guardian), 15000);
    m_core.reset();
    m_guardian = 0;
}

void tst_MvScheduler::startCore(const QStringList &arguments, const QString &program)
{
    m_core = std::make_unique<HxTestProcess>();
    m_core->setLogFile(m_data->filePath(QStringLiteral("core.out")));
    QVERIFY2(m_core->startAndWait(program.isEmpty() ? QCoreApplication::applicationDirPath()
                                          + QStringLiteral("/mvscheduler_helper")
                                                    : program,
                                  arguments),
             qPrintable(m_core->report()));
    QTRY_VERIFY((m_guardian = guardianOf(m_core->processId())) != 0);
    QTRY_VERIFY(logs().contains(QStringLiteral("route \"/\" args=")));
}

void tst_MvScheduler::command(const QByteArray &line)
{
    m_core->write(line + '\n');
    QVERIFY(m_core->waitForBytesWritten(1000));
}

QString tst_MvScheduler::logs() const
{
    QString text;
    const QDir folder(m_data->filePath(QStringLiteral("logs")));
    for (const QString &name : folder.entryList({QStringLiteral("*.utf8.log")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

QStringList tst_MvScheduler::cleanupLines() const
{
    QFile file(m_data->filePath(QStringLiteral("cleanup.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// "<route> <pid> exit <code>" or "<route> <pid> signal <n>", one per line.
QStringList tst_MvScheduler::ends() const
{
    QFile file(m_data->filePath(QStringLiteral("ends.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString tst_MvScheduler::runFolder() const
{
    return environment(routeProcesses(m_guardian, QStringLiteral("/a")).value(0))
        .value(QStringLiteral("HX_SCHEDULER_RUN"));
}

void tst_MvScheduler::firstProcessSeesItsCommandLine()
{
    startCore({QStringLiteral("one"), QStringLiteral("two words"), QString(), QStringLiteral("--x")});
    QVERIFY2(logs().contains(QStringLiteral("route \"/\" args=one|two words||--x\n")), qPrintable(logs()));
}

// The guardian is a copy of the core, or, where the core had a thread
// before the scheduler started, a new start of the program.
void tst_MvScheduler::calledRouteGetsExactlyItsArguments_data()
{
    QTest::addColumn<bool>("threadFirst");
    QTest::newRow("guardian copied") << false;
    QTest::newRow("guardian started anew") << true;
}

void tst_MvScheduler::calledRouteGetsExactlyItsArguments()
{
    QFETCH(bool, threadFirst);
    if (threadFirst)
        qputenv("HX_TEST_THREAD_FIRST", "1");
    startCore({QStringLiteral("--password"), QStringLiteral("secret")});
    qunsetenv("HX_TEST_THREAD_FIRST");
    QCOMPARE(routeOf(m_guardian), threadFirst ? QStringLiteral("@guardian") : QString());
    command("call /a --host-url|local:live.0000abcd");
    QList<qint64> a;
    QTRY_COMPARE((a = routeProcesses(m_guardian, QStringLiteral("/a"))).size(), 1);
    // The route is named outside argv; argv holds the given list alone.
    QCOMPARE(commandLine(a[0]).mid(1),
             QStringList({QStringLiteral("--host-url"), QStringLiteral("local:live.0000abcd")}));
    QTRY_VERIFY(logs().contains(QStringLiteral("route \"/a\" args=--host-url|local:live.0000abcd\n")));
    // The guardian's own command line carries none of the core's arguments.
    QCOMPARE(commandLine(m_guardian).size(), 1);
}

void tst_MvScheduler::unregisteredRouteStartsNothing()
{
    startCore();
    command("call /detectUi");
    QTRY_VERIFY(logs().contains(QStringLiteral("call of an unregistered route \"/detectUi\" ignored")));
    QVERIFY(logs().contains(QStringLiteral(" WRN Mv.Scheduler ")));
    QVERIFY(childrenOf(m_guardian).isEmpty());
}

void tst_MvScheduler::callOfRunningRouteEndsTheOldProcessFirst()
{
    startCore();
    command("call /a first");
    QList<qint64> a;
    QTRY_COMPARE((a = routeProcesses(m_guardian, QStringLiteral("/a"))).size(), 1);
    QTRY_VERIFY(logs().contains(QStringLiteral("args=first\n")));
    const qint64 old = a[0];
    command("call /a second");
    QTRY_VERIFY(logs().contains(QStringLiteral("args=second\n")));
    QVERIFY(!isRunning(old));
    a = routeProcesses(m_guardian, QStringLiteral("/a"));
    QCOMPARE(a.size(), 1);
    QVERIFY(a[0] != old);

    // Calls in quick succession, before the earlier process could listen:
    // still one process of the route, the last one.
    command("call /a third\ncall /a fourth");
    QTRY_VERIFY(logs().contains(QStringLiteral("args=fourth\n")));
    QTest::qWait(300);
    a = routeProcesses(m_guardian, QStringLiteral("/a"));
    QCOMPARE(a.size(), 1);
    QCOMPARE(commandLine(a[0]).mid(1), QStringList(QStringLiteral("fourth")));
}

void tst_MvScheduler::routeReturningFalseEndsItsProcess()
{
    startCore();
    command("call /fail");
    QTRY_VERIFY(logs().contains(QStringLiteral("route \"/fail\" returned false; its process ends")));
    QTRY_VERIFY(routeProcesses(m_guardian, QStringLiteral("/fail")).isEmpty());
    QVERIFY(isRunning(m_core->processId()));
}

void tst_MvScheduler::quitReachesTheRouteFromAnotherProcess()
{
    startCore();
    command("call /a");
    QTRY_COMPARE(routeProcesses(m_guardian, QStringLiteral("/a")).size(), 1);
    command("call /quitter /a");
    QTRY_VERIFY(routeProcesses(m_guardian, QStringLiteral("/a")).isEmpty());
    QVERIFY(logs().contains(QStringLiteral("quit requested")));
    QVERIFY(isRunning(m_core->processId()));
}

void tst_MvScheduler::quitReachesOnlyItsOwnRun()
{
    // A second run of the same user, with its own /a.
    HxTestProcess other;
    other.setLogFile(m_data->filePath(QStringLiteral("other.out")));
    QVERIFY(other.startAndWait(QCoreApplication::applicationDirPath() + QStringLiteral("/mvscheduler_helper"),
                               {}));
    qint64 otherGuardian = 0;
    QTRY_VERIFY((otherGuardian = guardianOf(other.processId())) != 0);
    QTRY_VERIFY(logs().count(QStringLiteral("route \"/\" args=")) == 1);
    other.write("call /a\n");
    QList<qint64> otherA;
    QTRY_COMPARE((otherA = routeProcesses(otherGuardian, QStringLiteral("/a"))).size(), 1);

    startCore();
    command("call /a");
    QTRY_COMPARE(routeProcesses(m_guardian, QStringLiteral("/a")).size(), 1);
    command("call /quitter /a");
    QTRY_VERIFY(routeProcesses(m_guardian, QStringLiteral("/a")).isEmpty());
    QTest::qWait(300);
    QVERIFY(isRunning(otherA[0]));
    other.killNow();
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(otherGuardian), 15000);
}

void tst_MvScheduler::quitOfTheCoreEndsTheRunAndCleansUpOnce()
{
    startCore();
    command("call /a");
    QList<qint64> a;
    QTRY_COMPARE((a = routeProcesses(m_guardian, QStringLiteral("/a"))).size(), 1);
    const QString folder = runFolder();
    QVERIFY(QFileInfo(folder).isDir());
    command("call /quitter /");
    QVERIFY(m_core->waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_guardian), 15000);
    QVERIFY(!isRunning(a[0]));
    QCOMPARE(cleanupLines().size(), 1);
    QVERIFY(cleanupLines()[0].endsWith(folder));
    QVERIFY(!QFileInfo::exists(folder));
}

void tst_MvScheduler::killedCoreEndsTheRunAndCleansUpOnce()
{
    startCore();
    command("call /a");
    command("call /quitter /nothing");
    QList<qint64> a, quitter;
    QTRY_COMPARE((a = routeProcesses(m_guardian, QStringLiteral("/a"))).size(), 1);
    QTRY_COMPARE((quitter = routeProcesses(m_guardian, QStringLiteral("/quitter"))).size(), 1);
    const QString folder = runFolder();
    m_core->killNow();
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_guardian), 15000);
    QVERIFY(!isRunning(a[0]));
    QVERIFY(!isRunning(quitter[0]));
    QCOMPARE(cleanupLines().size(), 1);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(logs().contains(QStringLiteral("cleanup ran")));
}

// A route process that crashes or is killed comes back with its arguments,
// and the core hears of it; one that keeps ending takes the run with it.
// An end the route chose (quit, a false result) stays an end.
void tst_MvScheduler::killedRouteStartsAgainUntilItKeepsEnding()
{
    startCore();
    command("call /a x|y");
    QList<qint64> a;
    QTRY_COMPARE((a = routeProcesses(m_guardian, QStringLiteral("/a"))).size(), 1);
    const QString folder = runFolder();
    for (int round = 1; round <= 3; ++round) {
        QTRY_VERIFY(logs().count(QStringLiteral("route \"/a\" args=x|y\n")) == round);
        const qint64 old = a[0];
        m_core->expectCrash(old); // the route's dump of the SIGSEGV is the test's doing
        QVERIFY(::kill(pid_t(old), round == 2 ? SIGSEGV : SIGKILL) == 0);
        QTRY_VERIFY_WITH_TIMEOUT((a = routeProcesses(m_guardian, QStringLiteral("/a"))).size() == 1 && a[0] != old,
                                 10000);
        QCOMPARE(commandLine(a[0]).mid(1), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
        QTRY_VERIFY(logs().contains(QStringLiteral("restarted /a %1\n").arg(round)));
        QVERIFY(isRunning(m_core->processId()));
    }
    QTRY_VERIFY(logs().count(QStringLiteral("route \"/a\" args=x|y\n")) == 4);

    // A quit, a false result and a crash after a quit was asked are ends
    // the route chose.
    command("call /crashAtEnd");
    QList<qint64> crashing;
    QTRY_COMPARE((crashing = routeProcesses(m_guardian, QStringLiteral("/crashAtEnd"))).size(), 1);
    m_core->expectCrash(crashing[0]); // it aborts at its end on purpose
    QTRY_VERIFY(logs().contains(QStringLiteral("route \"/crashAtEnd\" args=")));
    command("call /fail");
    command("call /quitter /a");
    command("quit /crashAtEnd");
    QTRY_VERIFY(routeProcesses(m_guardian, QStringLiteral("/a")).isEmpty());
    QTRY_VERIFY(routeProcesses(m_guardian, QStringLiteral("/fail")).isEmpty());
    QTRY_VERIFY(routeProcesses(m_guardian, QStringLiteral("/crashAtEnd")).isEmpty());
    QTest::qWait(1000);
    for (const char *route : {"/a", "/fail", "/crashAtEnd"})
        QVERIFY2(routeProcesses(m_guardian, QLatin1String(route)).isEmpty(), route);
    QVERIFY(!logs().contains(QStringLiteral("restarted /fail")));
    QVERIFY(!logs().contains(QStringLiteral("restarted /crashAtEnd")));
    QVERIFY(QDir(runFolder().isEmpty() ? folder : runFolder()).entryList({QStringLiteral("ending.*")}, QDir::System | QDir::Files).isEmpty());

    // Four ends in a row: the run ends as a quit of the core would end it.
    command("call /a z");
    QTRY_COMPARE((a = routeProcesses(m_guardian, QStringLiteral("/a"))).size(), 1);
    for (int round = 1; round <= 4; ++round) {
        const qint64 old = a[0];
        QTRY_VERIFY(isRunning(old));
        QVERIFY(::kill(pid_t(old), SIGKILL) == 0);
        if (round < 4)
            QTRY_VERIFY_WITH_TIMEOUT(
                (a = routeProcesses(m_guardian, QStringLiteral("/a"))).size() == 1 && a[0] != old, 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_core->state() == QProcess::NotRunning, 10000);
    QCOMPARE(m_core->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_guardian), 15000);
    QCOMPARE(cleanupLines().size(), 1);
    QVERIFY(!QFileInfo::exists(folder));
    QFile output(m_data->filePath(QStringLiteral("core.out")));
    QVERIFY(output.open(QIODevice::ReadOnly));
    QVERIFY(output.readAll().contains("route /a ended 4 times in a row; the run ends"));
}

// The program file made unrunnable under the run (a reinstall, a rebuild),
// then a route killed: the run cannot go on without it, and says so, rather
// than going on with the route missing and nobody told.
void tst_MvScheduler::killedRouteThatCannotStartAgainEndsTheRun()
{
    // A copy of the helper the test may spoil; its libraries are found by
    // the build's own run path.
    QTemporaryDir stage;
    const QString program = stage.filePath(QStringLiteral("mvscheduler_helper"));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/mvscheduler_helper"), program));
    startCore({}, program);
    command("call /a");
    QList<qint64> a;
    QTRY_COMPARE((a = routeProcesses(m_guardian, QStringLiteral("/a"))).size(), 1);
    QTRY_VERIFY(logs().contains(QStringLiteral("route \"/a\" args=")));
    const QString folder = runFolder();
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(::kill(pid_t(a[0]), SIGKILL) == 0);

    QTRY_VERIFY_WITH_TIMEOUT(m_core->state() == QProcess::NotRunning, 10000);
    QCOMPARE(m_core->exitStatus(), QProcess::NormalExit);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_guardian), 15000);
    QVERIFY(routeProcesses(m_guardian, QStringLiteral("/a")).isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!logs().contains(QStringLiteral("restarted /a")));
    QFile output(m_data->filePath(QStringLiteral("core.out")));
    QVERIFY(output.open(QIODevice::ReadOnly));
    const QByteArray text = output.readAll();
    QVERIFY2(text.contains("MvScheduler: route /a ended and cannot be started again (Permission denied); the run "
                           "ends"),
             text.constData());
    // Nor can the cleanup route, which is said too.
    QVERIFY2(text.contains("MvScheduler: the cleanup route cannot be started (Permission denied)"),
             text.constData());
}

// The guardian killed: its route processes end, and so does the core, which
// has the cleanup run once, after the routes have gone (their last log lines
// are the cleanup's to take), and removes the run folder.
void tst_MvScheduler::killedGuardianEndsTheRunAndCleansUpOnce()
{
    startCore();
    command("call /a");
    command("call /slowEnd");
    QList<qint64> a, slow;
    QTRY_COMPARE((a = routeProcesses(m_guardian, QStringLiteral("/a"))).size(), 1);
    QTRY_COMPARE((slow = routeProcesses(m_guardian, QStringLiteral("/slowEnd"))).size(), 1);
    QTRY_VERIFY(logs().contains(QStringLiteral("route \"/a\" args=")));
    QTRY_VERIFY(logs().contains(QStringLiteral("route \"/slowEnd\" args=")));
    const QString folder = runFolder();
    QVERIFY(::kill(pid_t(m_guardian), SIGKILL) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(a[0]), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(slow[0]), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_core->state() == QProcess::NotRunning, 10000);
    QCOMPARE(m_core->exitStatus(), QProcess::NormalExit);
    QTRY_COMPARE(cleanupLines().size(), 1);
    QFile order(m_data->filePath(QStringLiteral("order.txt")));
    QVERIFY(order.open(QIODevice::ReadOnly));
    QCOMPARE(order.readAll(), QByteArray("/slowEnd ended\ncleanup\n"));
    QVERIFY2(!QFileInfo::exists(folder),
             qPrintable(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).join(' ')));
    QVERIFY(logs().contains(QStringLiteral("the run's guardian has gone; the run ends")));
}

// The guardian killed while a route process is still loading, before it
// could ask the system to end it with its parent: it ends all the same, and
// never runs its route.
void tst_MvScheduler::killedGuardianEndsARouteStillStarting()
{
    qputenv("HX_TEST_SLOW_START", "/late");
    startCore();
    qunsetenv("HX_TEST_SLOW_START");
    command("call /late");
    QList<qint64> late;
    QTRY_COMPARE((late = routeProcesses(m_guardian, QStringLiteral("/late"))).size(), 1);
    const QString folder = environment(late[0]).value(QStringLiteral("HX_SCHEDULER_RUN"));
    QVERIFY(::kill(pid_t(m_guardian), SIGKILL) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_core->state() == QProcess::NotRunning, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(late[0]), 10000);
    QTest::qWait(300);
    QVERIFY(!logs().contains(QStringLiteral("route \"/late\" args=")));
    QVERIFY(!QFileInfo::exists(folder));
}

// A program of one run per user: a second start while the run lives brings
// the run's window forward and ends; one from inside the run (the program
// starting itself again), or for another data folder, is a run of its own.
void tst_MvScheduler::secondStartBringsTheRunForward()
{
    qputenv("HX_TEST_SINGLE_RUN", "1");
    startCore();
    command("call /window");
    QTRY_VERIFY(logs().contains(QStringLiteral("route \"/window\" args=")));
    auto startAgain = [this](const QProcessEnvironment &env) {
        auto second = std::make_unique<HxTestProcess>();
        second->setProcessEnvironment(env);
        second->start(QCoreApplication::applicationDirPath() + QStringLiteral("/mvscheduler_helper"), QStringList());
        return second;
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<HxTestProcess> second = startAgain(env);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE(logs().count(QStringLiteral("window brought forward")), 1);
    QCOMPARE(logs().count(QStringLiteral("route \"/\" args=")), 1);

    // Started from inside the run, and for another data folder: new runs.
    QTemporaryDir otherData;
    QProcessEnvironment handOver = env;
    handOver.insert(QStringLiteral("HX_SCHEDULER_PARENT_RUN"),
                    environment(routeProcesses(m_guardian, QStringLiteral("/window")).value(0))
                        .value(QStringLiteral("HX_SCHEDULER_RUN")));
    QVERIFY(!handOver.value(QStringLiteral("HX_SCHEDULER_PARENT_RUN")).isEmpty());
    QProcessEnvironment otherUser = env;
    otherUser.insert(QStringLiteral("HX_DATA_PATH"), otherData.path());
    for (const QProcessEnvironment &own : {handOver, otherUser}) {
        std::unique_ptr<HxTestProcess> run = startAgain(own);
        qint64 guardian = 0;
        QTRY_VERIFY((guardian = guardianOf(run->processId())) != 0);
        QVERIFY(isRunning(run->processId()));
        run->killNow();
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(guardian), 15000);
    }
    QCOMPARE(logs().count(QStringLiteral("window brought forward")), 1);
    qunsetenv("HX_TEST_SINGLE_RUN");
}

void tst_MvScheduler::runFolderIsPrivateAndRefusesOtherUsers()
{
    startCore();
    command("call /a");
    QTRY_COMPARE(routeProcesses(m_guardian, QStringLiteral("/a")).size(), 1);
    const QString folder = runFolder();
    const QFileInfo info(folder);
    QCOMPARE(info.ownerId(), uint(getuid()));
    QCOMPARE(info.permissions()
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                    | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    const QByteArray socketPath = (folder + QStringLiteral("/%2Fa.route")).toLocal8Bit();
    QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(socketPath)));
    if (getuid() != 0)
        QSKIP("needs root to act as another user");
    // A process of another user cannot reach the route's socket.
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path);
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (connected) {
            const ssize_t ignored = ::write(fd, "quit\n", 5);
            Q_UNUSED(ignored)
            usleep(300 * 1000);
        }
        _exit(connected ? 1 : 0);
    }
    int status = -1;
    QCOMPARE(waitpid(child, &status, 0), child);
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(routeProcesses(m_guardian, QStringLiteral("/a")).size(), 1);
}

void tst_MvScheduler::logLinesAndSettings()
{
    startCore();
    command("call /a");
    QTRY_VERIFY(logs().contains(QStringLiteral("route \"/a\" args=")));
    const QStringList files = QDir(m_data->filePath(QStringLiteral("logs")))
                                  .entryList({QStringLiteral("*.utf8.log")}, QDir::Files);
    QCOMPARE(files.size(), 2); // one per process
    const QRegularExpression line(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} (DBG|INF|WRN|CRT|FTL) [\\w.]+ .*$"));
    for (const QString &text : logs().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
    QVERIFY(logs().contains(QStringLiteral(" INF Test.Helper route \"/a\" args=")));

    QSettings settings(m_data->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("live/httpdns")).toBool(), true);
}

QTEST_GUILESS_MAIN(tst_MvScheduler)
#include "tst_mvscheduler.moc"

// The core never waits for its routes: how each ended, a failure code or a
// signal, is the guardian's to tell, the cleanup route's included.
void tst_MvScheduler::routeEndsAreNotedWithTheirCodes()
{
    startCore();
    command("call /a");
    command("call /fail");
    command("call /crashAtEnd");
    QList<qint64> a, crashing;
    QTRY_COMPARE((a = routeProcesses(m_guardian, QStringLiteral("/a"))).size(), 1);
    QTRY_COMPARE((crashing = routeProcesses(m_guardian, QStringLiteral("/crashAtEnd"))).size(), 1);
    m_core->expectCrash(crashing[0]); // it aborts at its end on purpose
    QTRY_VERIFY(logs().contains(QStringLiteral("route \"/fail\" returned false")));
    QTRY_VERIFY(logs().contains(QStringLiteral("route \"/crashAtEnd\" args=")));
    command("quit /crashAtEnd");
    QTRY_VERIFY(routeProcesses(m_guardian, QStringLiteral("/crashAtEnd")).isEmpty());
    // The core's end ends /a (SIGTERM, which it takes as a quit).
    command("call /quitter /");
    QVERIFY(m_core->waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_guardian), 15000);

    QStringList seen = ends();
    for (QString &line : seen)
        line.replace(QRegularExpression(QStringLiteral(" \\d+ ")), QStringLiteral(" <pid> "));
    seen.sort();
    qInfo().noquote() << seen.join(QLatin1Char('\n'));
    QCOMPARE(seen, QStringList({QStringLiteral("/a <pid> exit 0"), QStringLiteral("/crashAtEnd <pid> signal 6"),
                                QStringLiteral("/fail <pid> exit 1"), QStringLiteral("/quitter <pid> exit 0"),
                                // The helper's cleanup quits and returns false.
                                QStringLiteral("@cleanup <pid> exit 1")}));
    QVERIFY(ends().contains(QStringLiteral("/a %1 exit 0").arg(a[0])));
    QFile output(m_data->filePath(QStringLiteral("core.out")));
    QVERIFY(output.open(QIODevice::ReadOnly));
    QVERIFY(output.readAll().contains("MvScheduler: route process ended: /fail "));
}
