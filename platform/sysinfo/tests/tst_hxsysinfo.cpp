// The figures of a small fixture proc tree, whose values are written by the
// test; the mutex and the open-file probe against other real processes.
#include "hxnamedmutex.h"
#include "hxsysinfo.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Makes the parent folders too, so "42/comm" can be written into an empty root. Truncating
// replaces the earlier text, and the file is closed on return, so the next reader sees all of it.
// A failed QVERIFY returns from this helper only.
void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The fault counts are fixed at 7 minor and 3 major, which currentProcessMemory() relies on; only
// the two tick counts vary. The pid in the text is 42 whatever file it is written to.
QByteArray pidStat(const char *name, qulonglong utimeTicks, qulonglong stimeTicks)
{
    // pid (comm) state ppid pgrp session tty tpgid flags minflt cminflt
    // majflt cmajflt utime stime ...
    return QByteArray("42 (") + name + ") S 1 1 1 0 -1 0 7 0 3 0 " + QByteArray::number(utimeTicks) + ' '
        + QByteArray::number(stimeTicks) + " 0 0 20 0 1 0 100 0 0\n";
}

// The time fakeTick() reports, set by the test between two readings.
uint32_t fakeNow = 0;
uint32_t fakeTick()
{
    return fakeNow;
}

// A process that keeps `path` open until it is killed.
bool holdOpen(QProcess &process, const QString &path)
{
    // The path reaches the script as $0 instead of being pasted into it, so spaces and quotes need
    // no escaping. The last exec keeps the process id and descriptor 3, so killing this one
    // process closes the file.
    process.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; echo ready; exec sleep 60"), path});
    // "ready" is printed only after the file has been opened, so true means the descriptor exists.
    return process.waitForReadyRead(5000);
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every row
// starts with an empty proc tree.
class tst_HxSysInfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void machineFigures();
    void processes_data();
    void processes();
    void processesAfterExecAndReuse();
    void currentProcessMemory();
    void nameServer_data();
    void nameServer();
    void tickWrapsAndCanBeReplaced();
    void diskOfRoot();
    void namedMutexExcludesOtherProcesses();
    void exclusiveOpenProbe();

private:
    QString path(const QString &name) const { return m_root->filePath(name); }
    // Assigning a new folder in init() deletes the one of the test before.
    std::unique_ptr<QTemporaryDir> m_root;
};

void tst_HxSysInfo::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    HxSysInfo::setProcRoot(m_root->path());
}

// These settings outlive a single test, so they are handed back here, which Qt Test does even
// after a failed check.
void tst_HxSysInfo::cleanup()
{
    HxSysInfo::setProcRoot(QString());
    HxSysInfo::setResolvConfPath(QString());
    HxSysInfo::setTickSource(nullptr);
}

void tst_HxSysInfo::machineFigures()
{
    // The summary line "cpu" is not a processor; the four numbered lines are, idle ones included.
    write(path("stat"),
          "cpu  100 0 100 700 100 0 0 0 50 0\ncpu0 50 0 50 350 50 0 0 0 0 0\ncpu1 50 0 50 350 50 0 0 0 0 0\n"
          "cpu2 0 0 0 0 0 0 0 0 0 0\ncpu3 0 0 0 0 0 0 0 0 0 0\nintr 1 2 3\nctxt 5\n");
    QCOMPARE(HxSysInfo::processorCount(), 4);
    HxSysInfo::ProcessorTimes before, after;
    QVERIFY(HxSysInfo::processorTimes(&before));
    // 100 + 0 + 100 + 700 + 100 = 1000. The 50 in the ninth column is guest time, which the kernel
    // already counts as user time, so adding it would count it twice.
    QCOMPARE(before.total, uint64_t(1000));
    // Idle 700 plus 100 waiting for input and output.
    QCOMPARE(before.idle, uint64_t(800));
    // 300 busy and 100 idle ticks later: 75 %.
    write(path("stat"), "cpu  250 0 250 800 100 0 0 0 0 0\ncpu0 1 1 1 1\n");
    QVERIFY(HxSysInfo::processorTimes(&after));
    // The second total is 1400 and its idle part 900, so 400 ticks passed, 100 of them idle: 300 /
    // 400.
    QCOMPARE(HxSysInfo::processorLoad(before, after), 75.0);
    // No time between two samples must give 0, not a division by zero.
    QCOMPARE(HxSysInfo::processorLoad(after, after), 0.0);

    write(path("meminfo"),
          "MemTotal:       8388608 kB\nMemFree:         100 kB\nMemAvailable:    512000 kB\n"
          "SwapTotal:      1024 kB\nSwapFree:        512 kB\n");
    write(path("self/status"), "Name:\tx\nVmSize:\t  1048576 kB\n");
    HxSysInfo::MemoryStatus memory;
    QVERIFY(HxSysInfo::memoryStatus(&memory));
    QCOMPARE(memory.totalPhys, uint64_t(8589934592));
    // 512000 * 1024: MemAvailable is the source, not the far smaller MemFree.
    QCOMPARE(memory.availPhys, uint64_t(524288000));
    QCOMPARE(memory.totalPageFile, uint64_t(1048576));
    QCOMPARE(memory.availPageFile, uint64_t(524288));
    // Only the difference is checked: it is the VmSize of self/status, 1048576 kB.
    QCOMPARE(memory.totalVirtual - memory.availVirtual, uint64_t(1073741824));
    QCOMPARE(memory.availExtendedVirtual, uint64_t(0));

    QFile::remove(path("meminfo"));
    QVERIFY(!HxSysInfo::memoryStatus(&memory));
    // The failed call has left the earlier figure in place.
    QCOMPARE(memory.availPhys, uint64_t(524288000));
}

void tst_HxSysInfo::processes_data()
{
    QTest::addColumn<QByteArray>("comm");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<bool>("listed");
    // The newline is part of the text, as the kernel ends comm with one. An empty exe means that
    // no link is made.
    QTest::newRow("name") << QByteArray("MivonLiveTV\n") << QString() << true;
    QTest::newRow("name, other case") << QByteArray("mivonlivetv\n") << QString() << true;
    // The name in comm differs here, so only the target of the exe link can identify the program.
    QTest::newRow("executable only") << QByteArray("QThread\n") << QStringLiteral("/opt/x/MivonLiveTV")
                                     << true;
    // The whole name has to match, not just its beginning.
    QTest::newRow("longer name") << QByteArray("MivonLiveTV2\n") << QStringLiteral("/opt/x/MivonLiveTV2")
                                 << false;
    QTest::newRow("other program") << QByteArray("sleep\n") << QStringLiteral("/bin/sleep") << false;
}

void tst_HxSysInfo::processes()
{
    QFETCH(QByteArray, comm);
    QFETCH(QString, exe);
    QFETCH(bool, listed);
    write(path("42/comm"), comm);
    // The link may dangle, as /opt/x need not exist: the answer has to come from the text of the
    // target.
    if (!exe.isEmpty())
        QVERIFY(QFile::link(exe, path("42/exe")));
    write(path("self/comm"), "MivonLiveTV\n"); // not a process id
    // The name holds a space and a closing parenthesis, giving "(x y))", so the fields can only be
    // counted from the last parenthesis.
    write(path("42/stat"), pidStat("x y)", 150, 50));
    // Over 4 GiB.
    write(path("42/status"), "Name:\tMivonLiveTV\nVmRSS:\t 5242880 kB\n");
    QCOMPARE(HxSysInfo::processIds(QStringLiteral("MivonLiveTV")),
             listed ? QList<qint64>({42}) : QList<qint64>());
    uint64_t ms = 0, rss = 0;
    QVERIFY(HxSysInfo::processTimes(42, &ms));
    // 150 + 50 = 200 ticks; at 100 ticks a second that is 2000 ms.
    QCOMPARE(ms, uint64_t(200 * 1000 / sysconf(_SC_CLK_TCK)));
    QVERIFY(HxSysInfo::workingSet(42, &rss));
    // 5242880 * 1024 is 5 * 2^30, which 32 bits would cut down to 1 GiB.
    QCOMPARE(rss, uint64_t(5) << 30);
    QVERIFY(!HxSysInfo::processTimes(43, &ms));
    QVERIFY(!HxSysInfo::workingSet(43, &rss));
}

// The listing is asked again and again by the monitor; what one call learnt
// of a process must not outlive an exec (a new name) or the end of the
// process whose id a new one takes.
void tst_HxSysInfo::processesAfterExecAndReuse()
{
    const QString name = QStringLiteral("MivonLiveTV");
    auto become = [this](const QByteArray &comm, const QString &exe) {
        write(path("42/comm"), comm);
        // QFile::link() does not replace an existing name, so the old link goes first.
        QFile::remove(path("42/exe"));
        QVERIFY(QFile::link(exe, path("42/exe")));
    };
    become("QThread\n", QStringLiteral("/opt/x/MivonLiveTV"));
    QCOMPARE(HxSysInfo::processIds(name), QList<qint64>({42}));
    // Asking twice lets the second answer come from whatever the first call remembered.
    QCOMPARE(HxSysInfo::processIds(name), QList<qint64>({42}));
    become("sleep\n", QStringLiteral("/bin/sleep"));
    QCOMPARE(HxSysInfo::processIds(name), QList<qint64>());
    become("QThread\n", QStringLiteral("/opt/x/MivonLiveTV"));
    QCOMPARE(HxSysInfo::processIds(name), QList<qint64>({42}));

    // The process ends; another one takes its id, under the same name.
    QVERIFY(QDir(path("42")).removeRecursively());
    // Listing while 42 is absent is the moment to forget it.
    QCOMPARE(HxSysInfo::processIds(name), QList<qint64>());
    // The name in comm is the same as before the end; only the executable tells the two processes
    // apart.
    become("QThread\n", QStringLiteral("/bin/sleep"));
    QCOMPARE(HxSysInfo::processIds(name), QList<qint64>());
    // Another folder of processes is another machine.
    QTemporaryDir other;
    // The last answer for 42 was "no match", so a memory carried over from the old root would show
    // as an empty list.
    HxSysInfo::setProcRoot(other.path());
    write(other.filePath("42/comm"), "QThread\n");
    QVERIFY(QFile::link(QStringLiteral("/opt/x/MivonLiveTV"), other.filePath("42/exe")));
    QCOMPARE(HxSysInfo::processIds(name), QList<qint64>({42}));
}

void tst_HxSysInfo::currentProcessMemory()
{
    write(path("self/stat"), pidStat("t", 1, 1));
    write(path("self/status"),
          "VmHWM:\t 2000 kB\nVmRSS:\t 1000 kB\nRssAnon:\t 600 kB\nVmPTE:\t 40 kB\nVmLck:\t 0 kB\n"
          "VmSwap:\t 8 kB\n");
    HxSysInfo::ProcessMemory memory;
    QVERIFY(HxSysInfo::currentProcessMemory(&memory));
    // The 7 minor and 3 major faults of pidStat().
    QCOMPARE(memory.pageFaultCount, uint64_t(10));
    QCOMPARE(memory.workingSet, uint64_t(1024000));
    QCOMPARE(memory.peakWorkingSet, uint64_t(2048000));
    // The page tables, VmPTE: 40 * 1024.
    QCOMPARE(memory.pagedPool, uint64_t(40960));
    QCOMPARE(memory.pageFile, uint64_t(8192));
    // Private memory is RssAnon plus VmSwap, 600 + 8 kB.
    QCOMPARE(memory.privateUsage, uint64_t(608 * 1024));
}

void tst_HxSysInfo::nameServer_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of two") << QByteArray("nameserver 10.0.0.2\nnameserver 10.0.0.3\n")
                                  << QStringLiteral("10.0.0.2");
    // The commented-out server must be skipped, while leading blanks, a tab as separator and
    // trailing blanks are accepted.
    QTest::newRow("after comments and search")
        << QByteArray("# nameserver 1.1.1.1\nsearch lan\n  nameserver\t192.168.1.1  \n") << "192.168.1.1";
    QTest::newRow("none") << QByteArray("search lan\n") << QString();
}

void tst_HxSysInfo::nameServer()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    write(path("resolv.conf"), content);
    HxSysInfo::setResolvConfPath(path("resolv.conf"));
    QCOMPARE(HxSysInfo::firstNameServer(), expected);
}

void tst_HxSysInfo::tickWrapsAndCanBeReplaced()
{
    const uint32_t a = HxSysInfo::tickCount();
    QTest::qWait(50);
    const uint32_t elapsed = HxSysInfo::tickCount() - a;
    // The lower bound leaves room for a coarse clock, the upper one for a busy machine.
    QVERIFY2(elapsed >= 45 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    HxSysInfo::setTickSource(fakeTick);
    // This is 2^32 - 500, so reaching 500 takes 1000 ticks across the wrap; unsigned subtraction
    // gives 1000 all the same.
    fakeNow = 0xFFFFFE0Cu;
    const uint32_t before = HxSysInfo::tickCount();
    fakeNow = 500;
    QCOMPARE(uint32_t(HxSysInfo::tickCount() - before), uint32_t(1000));
}

void tst_HxSysInfo::diskOfRoot()
{
    uint64_t total = 0, free = 0;
    QVERIFY(HxSysInfo::diskSpace(QStringLiteral("/"), &total, &free));
    // df's own figures, in 1-byte blocks.
    QProcess df;
    df.start(QStringLiteral("df"),
             {QStringLiteral("-B1"), QStringLiteral("--output=size"), QStringLiteral("/")});
    QVERIFY(df.waitForFinished(10000));
    const QList<QByteArray> lines = df.readAllStandardOutput().trimmed().split('\n');
    // df prints a heading first, so the figure is on the last line.
    QCOMPARE(total, lines.last().trimmed().toULongLong());
    // Free space changes while the test runs, so it is only checked against the total.
    QVERIFY(free <= total);
    QVERIFY(!HxSysInfo::diskSpace(path("missing"), &total, &free));
}

void tst_HxSysInfo::namedMutexExcludesOtherProcesses()
{
    QTemporaryDir runtime;
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Set before the first mutex is built, since its lock file is expected in this folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    {
        HxNamedMutex first(QStringLiteral("hxlive-cleanup"));
        QCOMPARE(first.fileName(), runtime.filePath(QStringLiteral("hxlive-cleanup.lock")));
        QVERIFY(first.tryLock());
        // Another process: flock(1) exits 1 at once when the lock is held.
        QProcess other;
        other.start(QStringLiteral("flock"),
                    {QStringLiteral("-n"), first.fileName(), QStringLiteral("true")});
        QVERIFY(other.waitForFinished(5000));
        QCOMPARE(other.exitCode(), 1);
    }
    // The holder takes its file with it.
    QVERIFY(!QFile::exists(runtime.filePath(QStringLiteral("hxlive-cleanup.lock"))));
    QProcess other;
    // flock(1) creates the missing file, takes the free lock and runs "true", hence exit code 0.
    // The file stays behind, unlocked.
    other.start(QStringLiteral("flock"),
                {QStringLiteral("-n"), runtime.filePath("hxlive-cleanup.lock"), "true"});
    QVERIFY(other.waitForFinished(5000));
    QCOMPARE(other.exitCode(), 0);

    // A holder that is killed lets go.
    QProcess holder;
    // With -o the command does not inherit the lock's descriptor, so flock itself is the only
    // holder and killing it frees the lock. "locked" appears only once the lock is held.
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-no"), runtime.filePath("hxlive-cleanup.lock"), QStringLiteral("sh"),
                  QStringLiteral("-c"), QStringLiteral("echo locked; exec sleep 10")});
    QVERIFY(holder.waitForReadyRead(5000));
    HxNamedMutex second(QStringLiteral("hxlive-cleanup"));
    QVERIFY(!second.tryLock());
    holder.kill();
    // Waits until the process is gone, and its descriptors with it, before the lock is tried
    // again.
    holder.waitForFinished();
    // A killed holder's file is taken over.
    QVERIFY(second.tryLock());
    qunsetenv("XDG_RUNTIME_DIR");
}

void tst_HxSysInfo::exclusiveOpenProbe()
{
    const QString file = path("data.dmp");
    write(file, "dump");
    QVERIFY(HxSysInfo::canOpenExclusively(file));
    QProcess holder;
    QVERIFY(holdOpen(holder, file));
    QVERIFY(!HxSysInfo::canOpenExclusively(file));
    // The same file is free again once its only holder has ended.
    holder.kill();
    holder.waitForFinished();
    QVERIFY(HxSysInfo::canOpenExclusively(file));
    // This process's own descriptors count as well.
    {
        QFile own(file);
        QVERIFY(own.open(QIODevice::ReadOnly));
        QVERIFY(!HxSysInfo::canOpenExclusively(file));
    }
    QVERIFY(!HxSysInfo::canOpenExclusively(path("missing.dmp")));
    write(path("readonly.dmp"), "x");
    QFile::setPermissions(path("readonly.dmp"), QFile::ReadOwner);
    // Root may write despite the permission bits, so the check only holds for other users.
    if (getuid() != 0)
        QVERIFY(!HxSysInfo::canOpenExclusively(path("readonly.dmp")));
}

// Builds a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_HxSysInfo)
#include "tst_hxsysinfo.moc"
