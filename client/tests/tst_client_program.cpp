// The staged MivonLiveTV as a user starts it, with folders of its own on
// the offscreen platform; what it does is read from /proc, its logs and a
// dynamic replica of the test's own.
#include "hxnodechannel.h"
#include <mvtestproc.h>

#include <hxencoder.h>
#include <hxtesthttpserver.h>
#include <hxtestprocess.h>

#include <hxmediaplayer.h>

#include <QRegularExpression>
#include <QRemoteObjectDynamicReplica>
#include <QRemoteObjectHost>
#include <QRemoteObjectNode>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mvtest;

namespace {

// Gives an empty array when the file cannot be opened, so a poll on it goes on until the file
// appears. A check that something is absent needs a positive check beside it, since empty content
// would pass.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test begins with the empty data folder from init(). Those that run the whole program call
// start(), which fills in the process ids and the node's url, and then acquire(), which needs
// both. cleanup() ends the run between tests.
class tst_ClientProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void coreStartsTheLoginProcess();
    void loginProcessStartsWithoutTheMediaLibraries();
    void secondStartShowsTheRunningOne();
    void secretsStayOffTheCommandLines();
    void tokensStartTheReadyAndLiveCoreProcesses();
    void roomidRecordsTheCredentialFiles();
    void playerStatusCrossesProcesses();
    void nodeRefusesOtherUsers();
    void unreachableKernelEndsTheRouteWithoutWindow();
    void routesThatCannotStartEndTheRun();

private:
    // An empty startPassword leaves HX_START_PASSWORD unset by the test; an empty stage means the
    // one in HX_STAGE_DIR.
    void start(const QStringList &arguments, const QByteArray &startPassword = QByteArray(),
               const QString &stage = QString());
    QString logs() const;
    // Needs a start() before it. The replica belongs to m_node, so it must not be used or deleted
    // after cleanup() resets the node.
    QRemoteObjectDynamicReplica *acquire(const QString &type);

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<HxTestProcess> m_core;
    std::unique_ptr<QRemoteObjectNode> m_node;
    // Zero means that no run was started; cleanup() then has no processes to wait for.
    qint64 m_guardian = 0;
    qint64 m_login = 0;
    QString m_url;
};

void tst_ClientProgram::init()
{
    // Replacing the pointer deletes the former test's folder, so logs and credential files of one
    // test are not seen by the next.
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
}

void tst_ClientProgram::cleanup()
{
    // The replicas are children of the node and go with it, before the core they are connected to
    // is killed.
    m_node.reset();
    // Null in a test that never calls start(), such as
    // unreachableKernelEndsTheRouteWithoutWindow().
    if (m_core)
        m_core->killNow();
    // SIGKILL of the core ends the whole run.
    const QList<qint64> run = m_guardian ? childrenOf(m_guardian) : QList<qint64>();
    // The children were listed before this wait because they can no longer be found through the
    // guardian once it is gone.
    if (m_guardian)
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_guardian), 20000);
    // Checked without a further wait: the guardian may end only after the processes it holds.
    for (qint64 pid : run)
        QVERIFY(!isRunning(pid));
    m_core.reset();
    // Stale ids would make the next cleanup() wait for processes of an earlier run.
    m_guardian = m_login = 0;
}

// Finds the run step by step: the guardian from the core's id, the login process from the
// guardian, the url from the login's command line. It returns once the login has logged its third
// step, so tests begin from a settled login.
void tst_ClientProgram::start(const QStringList &arguments, const QByteArray &startPassword,
                              const QString &stage)
{
    m_core = std::make_unique<HxTestProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // logs(), the credential files and the core's captured output all lie below this folder, which
    // keeps runs of different tests apart.
    env.insert(QStringLiteral("HX_DATA_PATH"), m_data->path());
    // Known values, so that secretsStayOffTheCommandLines() can search the logs for them.
    env.insert(QStringLiteral("HX_OSS_ACCESS_ID"), QStringLiteral("LTAIbuiltinid0001"));
    env.insert(QStringLiteral("HX_OSS_ACCESS_SECRET"), QStringLiteral("builtinsecret"));
    if (!startPassword.isEmpty())
        env.insert(QStringLiteral("HX_START_PASSWORD"), QString::fromUtf8(startPassword));
    m_core->setProcessEnvironment(env);
    // Outside the logs folder and without the .utf8.log ending, so logs() does not count captured
    // output as log lines.
    m_core->setLogFile(m_data->filePath(QStringLiteral("core.out")));
    const QString program = (stage.isEmpty() ? qEnvironmentVariable("HX_STAGE_DIR") : stage)
        + QStringLiteral("/Windows/MivonLiveTV");
    QVERIFY2(m_core->startAndWait(program, arguments), qPrintable(m_core->report()));
    // The assignment sits inside the polled condition: it is repeated until guardianOf() gives a
    // nonzero id, and the last result stays.
    QTRY_VERIFY((m_guardian = guardianOf(m_core->processId())) != 0);
    QList<qint64> login;
    // Exactly one login is required; a second one would keep the condition false until the time is
    // up.
    QTRY_VERIFY_WITH_TIMEOUT((login = routeProcesses(m_guardian, QStringLiteral("/loginUi"))).size() == 1,
                             10000);
    m_login = login[0];
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("/login step 3:")), 10000);
    // The url is the last argument even when others are handed on, as in "--username alice
    // --host-url local:live.1234abcd".
    m_url = commandLine(m_login).last();
}

// Reads everything afresh on each call, so it can be polled. The text is joined by file name and
// not by time: counting lines over several files works, but the order of lines from different
// files says nothing.
QString tst_ClientProgram::logs() const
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

QRemoteObjectDynamicReplica *tst_ClientProgram::acquire(const QString &type)
{
    // One node serves all replicas of a test; only the first call connects.
    if (!m_node) {
        m_node = std::make_unique<QRemoteObjectNode>();
        // The run folder is read from the login's environment, so the first acquire() must come
        // while that process is alive. Later calls no longer need it, even after the login has
        // ended.
        const QString run = environment(m_login).value(QStringLiteral("HX_SCHEDULER_RUN"));
        if (!HxNodeChannel::connect(m_node.get(), QUrl(m_url), 2000, run))
            return nullptr;
    }
    QRemoteObjectDynamicReplica *replica = m_node->acquireDynamic(type);
    // acquireDynamic() leaves ownership to the caller; the parent makes m_node.reset() delete the
    // replica.
    replica->setParent(m_node.get());
    // A dynamic replica learns its properties from the source, so property() is of use only after
    // this wait. Null means that no source answered within 3 seconds.
    return replica->waitForSource(3000) ? replica : nullptr;
}

void tst_ClientProgram::coreStartsTheLoginProcess()
{
    start({});
    // Eight lowercase hex digits after the fixed prefix: "local:live.1234abcd" fits,
    // "local:live.1234ABCD" does not.
    QVERIFY(QRegularExpression(QStringLiteral("^local:live\\.[0-9a-f]{8}$")).match(m_url).hasMatch());
    // mid(1) drops the program's own path.
    QCOMPARE(commandLine(m_login).mid(1), QStringList({QStringLiteral("--host-url"), m_url}));
    const QString text = logs();
    for (const char *pick : {"pick@version=V", "pick@commitId=", "pick@buildTime=", "pick@deviceId="})
        QVERIFY2(text.contains(QLatin1String(" INF Mv.Main ") + QLatin1String(pick)), pick);
    QVERIFY(text.contains(QStringLiteral(" DBG Mv.Main step 2: ")));
    QVERIFY(!text.contains(QStringLiteral(" DBG qt.remoteobjects")));

    // The six sources with their start values.
    for (const char *type :
         {"HxKernel", "HxLessonInfo", "HxLiveConfig", "HxAudioPlayer", "HxFieldEffect", "HxVideoPlayer"})
        QVERIFY2(acquire(QLatin1String(type)), type);
    QRemoteObjectDynamicReplica *kernel = acquire(QStringLiteral("HxKernel"));
    QCOMPARE(kernel->property("desktopShareHwnd").toInt(), -1);
    QCOMPARE(kernel->property("mqttHost").toString(), QString());
    QCOMPARE(kernel->property("hasNewVersion").toBool(), false);
    QRemoteObjectDynamicReplica *live = acquire(QStringLiteral("HxLiveConfig"));
    QCOMPARE(live->property("mixerChannel3Volume").toInt(), 100);
    QCOMPARE(live->property("pullResolution").toSize(), QSize(960, 540));
    QCOMPARE(acquire(QStringLiteral("HxVideoPlayer"))->property("volume").toDouble(), 100.0);
}

// The login window's process is started by every sign-in: the media SDK,
// FFmpeg and the web engine, which only the live core and the ready window
// use, are not loaded into it.
void tst_ClientProgram::loginProcessStartsWithoutTheMediaLibraries()
{
    start({});
    const QByteArray maps = fileContent(QStringLiteral("/proc/%1/maps").arg(m_login));
    // Shows that the map was really read; an empty one would pass every check below.
    QVERIFY(maps.contains("libQt5Quick.so"));
    // The names stop at ".so", so a library with a version number after it is found too.
    for (const char *library : {"libMivonLive.so", "libmediasdk.so", "libavcodec.so", "libavformat.so",
                                "libgstreamer-1.0.so", "libQt5WebEngineCore.so"})
        QVERIFY2(!maps.contains(library), library);
}

// The teacher starts the program again while it runs: no second run, the
// running one's window comes forward.
void tst_ClientProgram::secondStartShowsTheRunningOne()
{
    start({});
    HxTestProcess second;
    // The same environment, HX_DATA_PATH included, so both starts share one data folder and logs()
    // sees the lines of both.
    second.setProcessEnvironment(m_core->processEnvironment());
    second.start(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows/MivonLiveTV"), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The core heard it and handed it to the login window's process.
    QTRY_COMPARE(logs().count(QStringLiteral(" INF Mv.Scheduler activation requested")), 2);
    QCOMPARE(logs().count(QStringLiteral("olRouteCore")), 1);
    // The same process id as before: the login was kept, not replaced by a new one.
    QCOMPARE(routeProcesses(m_guardian, QStringLiteral("/loginUi")), QList<qint64>({m_login}));
}

void tst_ClientProgram::secretsStayOffTheCommandLines()
{
    // Three different passwords, from the command line, the link and the environment, so the value
    // read back tells which source won: the environment's.
    start({QStringLiteral("--hasNewVersion"), QStringLiteral("1"), QStringLiteral("--username"),
           QStringLiteral("alice"), QStringLiteral("--password"), QStringLiteral("cmdpw"),
           QStringLiteral("hxlive://nickname=alice&password=linkpw")},
          "envpw");
    // The password option with its value and the whole link are dropped; the other arguments keep
    // their order ahead of the url.
    QCOMPARE(
        commandLine(m_login).mid(1),
        QStringList({QStringLiteral("--hasNewVersion"), QStringLiteral("1"), QStringLiteral("--username"),
                     QStringLiteral("alice"), QStringLiteral("--host-url"), m_url}));
    QRemoteObjectDynamicReplica *kernel = acquire(QStringLiteral("HxKernel"));
    QVERIFY(kernel);
    QCOMPARE(kernel->property("password").toString(), QStringLiteral("envpw"));
    QCOMPARE(kernel->property("hasNewVersion").toBool(), true);
    // On Linux this file shows the environment block the process was started with. The core did
    // get the password that way, so unsetting the variable is not enough: the bytes themselves
    // must be gone.
    for (qint64 pid : {m_core->processId(), m_login, m_guardian})
        QVERIFY(!procFile(pid, "environ").contains("envpw"));
    // Secrets written through a replica are stored without a log line.
    kernel->setProperty("ossAccessSecret", QStringLiteral("writtensecret"));
    kernel->setProperty("ossAccessId", QStringLiteral("writtenid"));
    kernel->setProperty("ossBucketName", QStringLiteral("bucket-b"));
    // The bucket name is written last and does get logged. Once its line is there, the two secret
    // writes before it have been handled, and their absence from the log means something.
    QTRY_VERIFY(logs().contains(QStringLiteral("set ossBucketName: bucket-b")));
    QTRY_COMPARE(kernel->property("ossAccessSecret").toString(), QStringLiteral("writtensecret"));
    for (const char *secret :
         {"envpw", "cmdpw", "linkpw", "builtinsecret", "LTAIbuiltinid0001", "writtensecret", "writtenid"})
        QVERIFY2(!logs().contains(QLatin1String(secret)), secret);
}

void tst_ClientProgram::tokensStartTheReadyAndLiveCoreProcesses()
{
    start({});
    QRemoteObjectDynamicReplica *kernel = acquire(QStringLiteral("HxKernel"));
    QVERIFY(kernel);
    kernel->setProperty("accessToken", QStringLiteral("token-1"));
    QList<qint64> ready, live;
    QTRY_VERIFY_WITH_TIMEOUT((ready = routeProcesses(m_guardian, QStringLiteral("/readyUi"))).size() == 1,
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT((live = routeProcesses(m_guardian, QStringLiteral("/liveCore"))).size() == 1,
                             10000);
    const QStringList expected {QStringLiteral("--host-url"), m_url};
    // Both get the url and nothing else, so the token is not on their command lines.
    QCOMPARE(commandLine(ready[0]).mid(1), expected);
    QCOMPARE(commandLine(live[0]).mid(1), expected);
    // The ready window loaded, so the login process ends.
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_login), 10000);
    // Both routes hold their replicas (the ready one's and the live core's line).
    const QString replicasReady = QStringLiteral("VideoPlayer ready.");
    // One line from each route: two after the first token, and four once the second pair has
    // started as well.
    QTRY_VERIFY_WITH_TIMEOUT(logs().count(replicasReady) >= 2, 10000);

    // The same token, or none, starts nothing.
    kernel->setProperty("accessToken", QStringLiteral("token-1"));
    kernel->setProperty("accessToken", QString());
    // The empty value coming back shows that the core has handled both writes; the pause after it
    // gives a process started by mistake time to appear.
    QTRY_VERIFY(kernel->property("accessToken").toString().isEmpty());
    QTest::qWait(500);
    // Compares process ids, not just counts, so a restart of either route would be noticed too.
    QCOMPARE(routeProcesses(m_guardian, QStringLiteral("/readyUi")), ready);
    QCOMPARE(routeProcesses(m_guardian, QStringLiteral("/liveCore")), live);

    // Another token replaces both; the old ones are gone first.
    kernel->setProperty("accessToken", QStringLiteral("token-2"));
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(ready[0]) && !isRunning(live[0]), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(routeProcesses(m_guardian, QStringLiteral("/readyUi")).size() == 1
                                 && routeProcesses(m_guardian, QStringLiteral("/liveCore")).size() == 1,
                             15000);
    // The new ones are done starting before the run ends: one still waiting
    // for its core when the core goes gives up with a failure code.
    QTRY_VERIFY_WITH_TIMEOUT(logs().count(replicasReady) >= 4, 20000);
    // The common prefix covers both "token-1" and "token-2".
    QVERIFY(!logs().contains(QStringLiteral("token-")));
}

void tst_ClientProgram::roomidRecordsTheCredentialFiles()
{
    start({QStringLiteral("--username"), QStringLiteral("alice"), QStringLiteral("--password"),
           QStringLiteral("pw1")});
    QRemoteObjectDynamicReplica *kernel = acquire(QStringLiteral("HxKernel"));
    QVERIFY(kernel);
    // Writing the room id is what makes the core store the name and password given at the start.
    kernel->setProperty("roomid", QStringLiteral("room-7"));
    const QString history = m_data->filePath(QStringLiteral("password.utf8.txt"));
    // The newline ends the record, so waiting for it avoids reading a half-written file; a missing
    // file reads as empty and keeps the poll going.
    QTRY_VERIFY(fileContent(history).endsWith('\n'));
    // "alice" is 5 bytes, so the file holds the bare name without a newline.
    QTRY_COMPARE(QFile(m_data->filePath(QStringLiteral("username.utf8.txt"))).size(), qint64(5));
    QFile file(history);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // One record: splitting at its closing newline gives the record and an empty piece after it.
    QCOMPARE(lines.size(), 2);
    // The decoded record reads "room-7,pw1,<time>", the time being the third field.
    const QStringList fields = hxDecode(QString::fromLatin1(lines[0])).split(QLatin1Char(','));
    QCOMPARE(fields.mid(0, 2), QStringList({QStringLiteral("room-7"), QStringLiteral("pw1")}));
    // Compares the day alone, as the time of writing is not known exactly; text in another format
    // gives an invalid date and fails.
    QCOMPARE(QDateTime::fromString(fields[2], QStringLiteral("yyyy-MM-dd hh:mm:ss")).date(),
             QDate::currentDate());
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void tst_ClientProgram::playerStatusCrossesProcesses()
{
    // The status enum must be known to the meta-type system before it can be passed to the replica
    // and read back as its own type.
    HxMediaPlayer::registerMetatypes();
    start({});
    QRemoteObjectDynamicReplica *audio = acquire(QStringLiteral("HxAudioPlayer"));
    QVERIFY(audio);
    QCOMPARE(audio->property("status").toInt(), int(HxMediaPlayer::Stopped));
    QVERIFY(
        QMetaObject::invokeMethod(audio, "setStatus", Q_ARG(HxMediaPlayer::Status, HxMediaPlayer::Paused)));
    // Polled because the new value first travels to the source in the other process and then back
    // to this replica.
    QTRY_COMPARE(audio->property("status").value<HxMediaPlayer::Status>(), HxMediaPlayer::Paused);
    QTRY_VERIFY(
        logs().contains(QStringLiteral(" INF Hx.AudioPlayerAdaptor set status: HxMediaPlayer::Paused")));
}

void tst_ClientProgram::nodeRefusesOtherUsers()
{
    start({});
    const QString run = environment(m_login).value(QStringLiteral("HX_SCHEDULER_RUN"));
    const QByteArray path = HxNodeChannel::socketPath(QUrl(m_url), run).toLocal8Bit();
    // The socket must exist at this path, or the failed connect below would prove nothing.
    QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));
    // Without the execute bit on the folder, others cannot reach the socket inside it, whatever
    // the socket's own permissions are.
    QCOMPARE(QFileInfo(run).permissions()
                 & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup),
             QFile::Permissions());
    // Not in the shared temporary folder, where anyone could look for it.
    QVERIFY(!QFileInfo::exists(QDir::tempPath() + QLatin1Char('/') + QUrl(m_url).path()));
    if (getuid() != 0)
        QSKIP("needs root to act as another user");
    const pid_t child = fork();
    // The child reports through its exit code: 0 when the connect failed, 1 when it succeeded, 3
    // when it could not change its ids. _exit() skips the exit handlers and destructors copied
    // from the test process.
    if (child == 0) {
        // The group goes first: after setuid() the process is no longer root and could not change
        // its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        _exit(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 ? 1 : 0);
    }
    int status = -1;
    QCOMPARE(waitpid(child, &status, 0), child);
    QCOMPARE(WEXITSTATUS(status), 0);
}

void tst_ClientProgram::unreachableKernelEndsTheRouteWithoutWindow()
{
    // A node that answers without a kernel source, and the login route
    // started on it as the scheduler would.
    QTemporaryDir run;
    // Owner-only, as nodeRefusesOtherUsers() expects of a real run's folder.
    QVERIFY(QFile::setPermissions(run.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QRemoteObjectHost host;
    const QUrl url(QStringLiteral("local:live.1234abcd"));
    QVERIFY(HxNodeChannel::listen(&host, url, run.path()));
    HxTestProcess login;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets logs() read what this lone login process writes, although no core is started.
    env.insert(QStringLiteral("HX_DATA_PATH"), m_data->path());
    env.insert(QStringLiteral("HX_SCHEDULER_ROUTE"), QStringLiteral("/loginUi"));
    env.insert(QStringLiteral("HX_SCHEDULER_RUN"), run.path());
    login.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(login.startAndWait(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows/MivonLiveTV"),
                               {QStringLiteral("--host-url"), url.toString()}));
    // The Part's wait is 1000 ms; the process start comes on top.
    QTRY_VERIFY_WITH_TIMEOUT(login.state() == QProcess::NotRunning, 10000);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    // The login has to end by itself with a failure code, and the logs below show that it stopped
    // before its first step.
    QCOMPARE(login.exitCode(), 1);
    QVERIFY(logs().contains(QStringLiteral(" CRT Hx.KernelReplica initialize failed.")));
    QVERIFY(!logs().contains(QStringLiteral("/login step")));
}

// The program's file replaced while it runs (a reinstall, a rebuild): the
// route processes that the sign-in asks for cannot start.
void tst_ClientProgram::routesThatCannotStartEndTheRun()
{
    // A stage of its own, whose program file alone is a copy the test can
    // make unrunnable; its other files are the real stage's.
    QTemporaryDir stage;
    const QDir real(qEnvironmentVariable("HX_STAGE_DIR"));
    QVERIFY(QDir(stage.path()).mkdir(QStringLiteral("Windows")));
    for (const QString &name : real.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (name != QLatin1String("Windows"))
            QVERIFY(QFile::link(real.filePath(name), stage.filePath(name)));
    }
    const QDir windows(real.filePath(QStringLiteral("Windows")));
    for (const QString &name : windows.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString to = stage.filePath(QStringLiteral("Windows/") + name);
        // The links lead to the real stage, and changing permissions through a link would change
        // the real file. The program is therefore copied, and only the copy loses its execute bit.
        QVERIFY(name == QLatin1String("MivonLiveTV") ? QFile::copy(windows.filePath(name), to)
                                                     : QFile::link(windows.filePath(name), to));
    }
    const QString program = stage.filePath(QStringLiteral("Windows/MivonLiveTV"));

    // The sign-in is answered once the program file is unrunnable: the
    // login page signs in by itself with the name and pass code it is given.
    std::atomic<bool> unrunnable {false};
    HxTestHttpServer web;
    // Holds the answer back while start() is still waiting for the login's third step. It gives up
    // after 1000 rounds of 10 ms, about 10 seconds, and then answers anyway.
    web.addHandler("POST", QStringLiteral("/api/v1/users"), [&unrunnable](const HxTestHttpRequest &) {
        for (int i = 0; i < 1000 && !unrunnable; ++i)
            QThread::msleep(10);
        const QJsonObject data {{QStringLiteral("access_token"), QStringLiteral("token-1")}};
        return HxTestHttpResponse::json(QJsonObject {{QStringLiteral("code"), 200}, {QStringLiteral("data"), data}});
    });
    QVERIFY(web.start());
    // start() copies this process's environment, so the variable must be set before it and is
    // removed afterwards to keep it out of later tests' runs.
    qputenv("HX_WEB_BASE_URL", web.url().toString().toUtf8());
    start({QStringLiteral("--username"), QStringLiteral("alice"), QStringLiteral("--password"),
           QStringLiteral("pw1")},
          QByteArray(), stage.path());
    qunsetenv("HX_WEB_BASE_URL");
    // Comes after start(), since the core and the login are themselves started from this file.
    // Processes already running go on; a new start fails for want of the execute bit.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner));
    // Releases the waiting handler; the token in its answer makes the core try to start the next
    // routes.
    unrunnable = true;
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("cannot start \"/readyUi\"")), 20000);
    // The run ends as for a core that fails, the login with it, rather than
    // the login waiting on with its spinner turning.
    QTRY_VERIFY_WITH_TIMEOUT(m_core->state() == QProcess::NotRunning, 10000);
    QCOMPARE(m_core->exitCode(), 1);
    QVERIFY(logs().contains(QStringLiteral(" CRT Hx.KernelAdaptor the lesson's processes cannot start")));
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_login), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(m_guardian), 10000);
}

// No GUI application is needed here: the windows belong to the processes the tests start.
QTEST_GUILESS_MAIN(tst_ClientProgram)
#include "tst_client_program.moc"
