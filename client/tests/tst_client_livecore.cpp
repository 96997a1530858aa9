// The staged MivonLiveTV with a live core: the frame block that the core's
// live configuration makes for a push, seen with `ipcs -m`; frames written
// into it (as the ready process writes them) pushed by the "/liveCore"
// process to nginx-rtmp; and the end of the run while pushing.
#include "hxnodechannel.h"
#include <mvtestproc.h>

#include <hxtestprocess.h>
#include <hxtestrtmpserver.h>

#include <QRegularExpression>
#include <QRemoteObjectDynamicReplica>
#include <QRemoteObjectNode>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mvtest;

namespace {

QList<qint64> segmentSizes()
{
    QProcess ipcs;
    ipcs.start(QStringLiteral("ipcs"), {QStringLiteral("-m")});
    if (!ipcs.waitForFinished(5000))
        return {};
    QList<qint64> sizes;
    for (const QByteArray &line : ipcs.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].startsWith("0x"))
            sizes << fields[4].toLongLong();
    }
    return sizes;
}

} // namespace

class tst_ClientLiveCore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pushFromTheLiveCoreProcessAndEndOfRun_data();
    void pushFromTheLiveCoreProcessAndEndOfRun();

private:
    QString logs() const;
    QRemoteObjectDynamicReplica *acquire(const QString &type);

    QTemporaryDir m_data;
    std::unique_ptr<QRemoteObjectNode> m_node;
    QString m_url;
    QString m_run;
};

void tst_ClientLiveCore::init()
{
    // Each case reads the logs of its own runs.
    QVERIFY(QDir(m_data.filePath(QStringLiteral("logs"))).removeRecursively());
}

QString tst_ClientLiveCore::logs() const
{
    QString text;
    const QDir folder(m_data.filePath(QStringLiteral("logs")));
    for (const QString &name : folder.entryList({QStringLiteral("*.utf8.log")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

QRemoteObjectDynamicReplica *tst_ClientLiveCore::acquire(const QString &type)
{
    if (!m_node) {
        m_node = std::make_unique<QRemoteObjectNode>();
        if (!HxNodeChannel::connect(m_node.get(), QUrl(m_url), 2000, m_run))
            return nullptr;
    }
    QRemoteObjectDynamicReplica *replica = m_node->acquireDynamic(type);
    replica->setParent(m_node.get());
    return replica->waitForSource(3000) ? replica : nullptr;
}

void tst_ClientLiveCore::pushFromTheLiveCoreProcessAndEndOfRun_data()
{
    // The live core's own end during the push, then the run's end.
    QTest::addColumn<int>("liveCoreEnd");
    QTest::addColumn<int>("end");
    QTest::newRow("kernel quit") << 0 << 0;
    QTest::newRow("SIGTERM of the core") << 0 << int(SIGTERM);
    QTest::newRow("SIGKILL of the core") << 0 << int(SIGKILL);
    QTest::newRow("SIGKILL of the live core, then kernel quit") << int(SIGKILL) << 0;
    QTest::newRow("SIGSEGV of the live core, then SIGTERM of the core") << int(SIGSEGV) << int(SIGTERM);
}

void tst_ClientLiveCore::pushFromTheLiveCoreProcessAndEndOfRun()
{
    QFETCH(int, liveCoreEnd);
    QFETCH(int, end);
    HxTestRtmpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HxTestProcess core;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HX_DATA_PATH"), m_data.path());
    core.setProcessEnvironment(env);
    core.setLogFile(m_data.filePath(QStringLiteral("core.out")));
    const QString program = qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows/MivonLiveTV");
    QVERIFY2(core.startAndWait(program, {}), qPrintable(core.report()));
    qint64 guardian = 0;
    QTRY_VERIFY((guardian = guardianOf(core.processId())) != 0);
    QList<qint64> login;
    QTRY_VERIFY_WITH_TIMEOUT((login = routeProcesses(guardian, QStringLiteral("/loginUi"))).size() == 1,
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("/login step 3:")), 10000);
    m_url = commandLine(login[0]).last();
    m_run = environment(login[0]).value(QStringLiteral("HX_SCHEDULER_RUN"));

    QRemoteObjectDynamicReplica *kernel = acquire(QStringLiteral("HxKernel"));
    QRemoteObjectDynamicReplica *live = acquire(QStringLiteral("HxLiveConfig"));
    QVERIFY(kernel && live);
    live->setProperty("audioDeviceName", QStringLiteral("VirtualMic"));
    live->setProperty("livePushUrl", QUrl(server.rtmpUrl(QStringLiteral("staged"))));
    kernel->setProperty("accessToken", QStringLiteral("token-1"));
    QList<qint64> liveCore;
    QTRY_VERIFY_WITH_TIMEOUT((liveCore = routeProcesses(guardian, QStringLiteral("/liveCore"))).size() == 1,
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("VideoPlayer ready.")), 10000);
    // A ready window that finds a live running ends it: start after it is up.
    QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("/ready step 4:")), 10000);

    live->setProperty("activePush", true);
    QString name;
    QTRY_VERIFY((name = live->property("activePushMemoryName").toString())
                    .startsWith(QLatin1String("push_960x540_")));
    QVERIFY(segmentSizes().contains(2074624));
    QTRY_VERIFY(logs().contains(QStringLiteral("create pushMemory: %1, 2073600 + 1024 bytes").arg(name)));

    // The ready process's part: frames into the block.
    QSharedMemory block(name);
    QVERIFY(block.attach());
    qint64 stamp = 0;
    QTimer writer;
    connect(&writer, &QTimer::timeout, this, [&] {
        block.lock();
        auto *data = static_cast<char *>(block.data());
        const qint64 header[4] = {++stamp, 5, 960, 540};
        std::memcpy(data, header, sizeof header);
        std::memset(data + 32, 0x60, 960 * 540 * 4);
        block.unlock();
    });
    writer.start(40);
    QTRY_VERIFY_WITH_TIMEOUT(live->property("pushing").toBool(), 20000);
    QVERIFY(logs().contains(QStringLiteral("attach memory: %1").arg(name)));
    QVERIFY(server.errorLog().contains(QLatin1String("name='staged'")));

    // A live core that dies takes the push with it for a moment: another
    // one takes its place and pushes again, the teacher hears of it.
    if (liveCoreEnd != 0) {
        const int published = server.errorLog().count(QLatin1String("name='staged'"));
        QSignalSpy lost(live, SIGNAL(videoDataLost()));
        const qint64 old = liveCore[0];
        core.expectCrash(old); // its dump of the SIGSEGV is the test's doing
        QVERIFY(::kill(pid_t(old), liveCoreEnd) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            (liveCore = routeProcesses(guardian, QStringLiteral("/liveCore"))).size() == 1 && liveCore[0] != old,
            10000);
        QTRY_COMPARE(lost.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(server.errorLog().count(QLatin1String("name='staged'")) > published, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(live->property("pushing").toBool(), 20000);
        QVERIFY(logs().contains(QStringLiteral("route \"/liveCore\" ended unexpectedly and was started again, 1")));
        QVERIFY(live->property("activePush").toBool());
    }
    writer.stop();
    block.detach();

    // A reader of the block that outlives the core and is then killed (a
    // ready process that hangs at the end): no code of it frees the block.
    pid_t reader = 0;
    if (end != 0) {
        const int id
            = shmget(ftok(QFile::encodeName(QSharedMemory(name).nativeKey()).constData(), 'Q'), 0, 0);
        QVERIFY(id != -1);
        reader = fork();
        if (reader == 0) {
            if (shmat(id, nullptr, SHM_RDONLY) == reinterpret_cast<void *>(-1))
                _exit(1);
            pause();
            _exit(0);
        }
        QTRY_VERIFY([id] {
            shmid_ds status {};
            return shmctl(id, IPC_STAT, &status) == 0 && status.shm_nattch >= 3;
        }());
    }

    // Ending the run while pushing: the publisher leaves, every process ends.
    const int left = server.errorLog().count(QLatin1String("deleteStream"));
    const qint64 corePid = core.processId();
    if (end == 0)
        QMetaObject::invokeMethod(kernel, "quit");
    else {
        core.expectCrash(); // the end under test
        QVERIFY(::kill(pid_t(core.processId()), end) == 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(liveCore[0]), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(server.errorLog().count(QLatin1String("deleteStream")) > left, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(guardian), 20000);
    m_node.reset();
    if (reader > 0) {
        ::kill(reader, SIGKILL);
        QCOMPARE(waitpid(reader, nullptr, 0), reader);
    }

    // The push block goes with the run; one that a killed core could not
    // end is taken back by the next start.
    if (end == SIGKILL) {
        HxTestProcess next;
        next.setProcessEnvironment(env);
        next.setLogFile(m_data.filePath(QStringLiteral("next.out")));
        QVERIFY2(next.startAndWait(program, {}), qPrintable(next.report()));
        QTRY_VERIFY_WITH_TIMEOUT(logs().contains(QStringLiteral("left by ended process %1").arg(corePid)), 10000);
        next.killNow();
    }
    QSharedMemory gone(name);
    QVERIFY2(!gone.attach(), qPrintable(name));
    QCOMPARE(gone.error(), QSharedMemory::NotFound);
}

QTEST_MAIN(tst_ClientLiveCore)
#include "tst_client_livecore.moc"
