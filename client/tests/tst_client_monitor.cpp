// The system monitor's nine figures on fixture proc trees whose values the
// test writes, its rules for addresses and byte counts, its reports, and
// one sample of the real /proc while the staged program runs.
#include "hxmemorymonitor.h"
#include "hxmemorymonitor_p.h"
#include <mvtestproc.h>

#include <hxsysinfo.h>
#include <hxtestprocess.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace mvtest;

namespace {

uint32_t fakeNow = 0;
uint32_t fakeTick()
{
    return fakeNow;
}

QStringList logLines;
void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "Hx.MemoryMonitor") == 0)
        logLines << message;
}

void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

qulonglong clockTicks(int ms)
{
    return qulonglong(ms) * sysconf(_SC_CLK_TCK) / 1000;
}

using Adapter = HxMemoryMonitorPrivate::Adapter;
const QNetworkInterface::InterfaceFlags upFlags = QNetworkInterface::IsUp | QNetworkInterface::IsRunning
    | QNetworkInterface::CanBroadcast | QNetworkInterface::CanMulticast;

Adapter adapter(const char *name, QNetworkInterface::InterfaceFlags flags, const QStringList &addresses)
{
    Adapter a {QLatin1String(name), flags, {}};
    for (const QString &text : addresses)
        a.addresses << QHostAddress(text);
    return a;
}

} // namespace

Q_DECLARE_METATYPE(QList<qulonglong>)
Q_DECLARE_METATYPE(HxMemoryMonitorPrivate::Adapter)

class tst_ClientMonitor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sample_data();
    void sample();
    void changeSignals();
    void memoryFailureEndsTheSampleAfterTheDisk();
    void groupDigits_data();
    void groupDigits();
    void address_data();
    void address();
    void systemReport_data();
    void systemReport();
    void processReport_data();
    void processReport();
    void realProgram();

private:
    QString path(const QString &name) const { return m_root->filePath(name); }
    void writeProcessor(int processors, qulonglong busy, qulonglong idle);
    void writeProcess(qint64 pid, int cpuMs, qulonglong rssKb);
    void writeMemory(qulonglong totalKb, qulonglong availableKb);

    std::unique_ptr<QTemporaryDir> m_root;
};

void tst_ClientMonitor::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    HxSysInfo::setProcRoot(m_root->path());
    HxSysInfo::setResolvConfPath(path("resolv.conf"));
    HxSysInfo::setTickSource(fakeTick);
    writeFile(path("resolv.conf"), "search lan\nnameserver 10.1.2.3\nnameserver 10.1.2.4\n");
    writeFile(path("self/status"), "VmSize:\t 1048576 kB\n");
    logLines.clear();
}

void tst_ClientMonitor::cleanup()
{
    HxSysInfo::setProcRoot(QString());
    HxSysInfo::setResolvConfPath(QString());
    HxSysInfo::setTickSource(nullptr);
    qInstallMessageHandler(nullptr);
}

void tst_ClientMonitor::writeProcessor(int processors, qulonglong busy, qulonglong idle)
{
    QByteArray text
        = "cpu  " + QByteArray::number(busy) + " 0 0 " + QByteArray::number(idle) + " 0 0 0 0 0 0\n";
    for (int i = 0; i < processors; ++i)
        text += "cpu" + QByteArray::number(i) + " 1 0 0 1 0 0 0 0 0 0\n";
    writeFile(path("stat"), text + "intr 0\n");
}

void tst_ClientMonitor::writeProcess(qint64 pid, int cpuMs, qulonglong rssKb)
{
    const QString folder = QString::number(pid) + QLatin1Char('/');
    writeFile(path(folder + "comm"), "MivonLiveTV\n");
    writeFile(path(folder + "stat"),
              QByteArray::number(pid) + " (MivonLiveTV) S 1 1 1 0 -1 0 0 0 0 0 "
                  + QByteArray::number(clockTicks(cpuMs)) + " 0 0 0 20 0 1 0 100 0 0\n");
    writeFile(path(folder + "status"), "Name:\tMivonLiveTV\nVmRSS:\t" + QByteArray::number(rssKb) + " kB\n");
}

void tst_ClientMonitor::writeMemory(qulonglong totalKb, qulonglong availableKb)
{
    writeFile(path("meminfo"),
              "MemTotal:  " + QByteArray::number(totalKb) + " kB\nMemFree: 1 kB\nMemAvailable: "
                  + QByteArray::number(availableKb) + " kB\nSwapTotal: 2048 kB\nSwapFree: 1024 kB\n");
}

void tst_ClientMonitor::sample_data()
{
    QTest::addColumn<int>("processors");
    QTest::addColumn<uint>("tick1");
    QTest::addColumn<uint>("tick2");
    QTest::addColumn<QList<int>>("cpuMs1");
    QTest::addColumn<QList<int>>("cpuMs2");
    QTest::addColumn<QList<qulonglong>>("rssKb");
    QTest::addColumn<int>("busy"); // machine ticks between the two samples
    QTest::addColumn<int>("idle");
    QTest::addColumn<int>("cpuValue");
    QTest::addColumn<int>("mivonCpuValue");
    QTest::addColumn<double>("mivonRamUsed");
    QTest::addColumn<double>("mivonRamValue");

    // 16 GiB of memory, 8 GiB of it available, in every row.
    QTest::newRow("1000 ms in 1000 ms on 4 processors")
        << 4 << 1000u << 2000u << QList<int> {1000} << QList<int> {2000} << QList<qulonglong> {102400} << 246
        << 754 << 25 << 25 << 100.0 << 0.6103515625;
    QTest::newRow("two processes over 4 GiB on 8 processors")
        << 8 << 1000u << 2000u << QList<int> {0, 0} << QList<int> {2000, 100}
        << QList<qulonglong> {3145728, 2097152} << 244 << 756 << 25 << 26 << 5120.0 << 31.25;
    QTest::newRow("tick wraps") << 4 << 0xFFFFFC18u << 500u << QList<int> {0} << QList<int> {1500}
                                << QList<qulonglong> {1024} << 30 << 70 << 30 << 25 << 1.0 << 0.006103515625;
    QTest::newRow("no time passed keeps the share")
        << 4 << 1000u << 1000u << QList<int> {500} << QList<int> {900} << QList<qulonglong> {1024} << 0 << 100
        << 0 << 13 << 1.0 << 0.006103515625;
}

void tst_ClientMonitor::sample()
{
    QFETCH(int, processors);
    QFETCH(uint, tick1);
    QFETCH(uint, tick2);
    QFETCH(QList<int>, cpuMs1);
    QFETCH(QList<int>, cpuMs2);
    QFETCH(QList<qulonglong>, rssKb);
    QFETCH(int, busy);
    QFETCH(int, idle);

    writeMemory(16777216, 8388608);
    writeProcessor(processors, 1000, 1000);
    HxMemoryMonitor monitor;
    HxMemoryMonitorPrivate::get(&monitor)->openProcessorQuery();
    for (int i = 0; i < cpuMs1.size(); ++i)
        writeProcess(100 + i, cpuMs1[i], rssKb[i]);
    writeProcessor(processors, 2000, 2000);
    fakeNow = tick1;
    monitor.dumpRtDeviceInfo();
    for (int i = 0; i < cpuMs2.size(); ++i)
        writeProcess(100 + i, cpuMs2[i], rssKb[i]);
    writeProcessor(processors, 2000 + busy, 2000 + idle);
    fakeNow = tick2;
    monitor.dumpRtDeviceInfo();

    QTEST(monitor.cpuValue(), "cpuValue");
    QTEST(monitor.mivonCpuValue(), "mivonCpuValue");
    QTEST(monitor.mivonRamUsed(), "mivonRamUsed");
    QTEST(monitor.mivonRamValue(), "mivonRamValue");
    QCOMPARE(monitor.ramValue(), 50);
    QCOMPARE(monitor.ramUsed(), 8.0);
    QCOMPARE(monitor.dns(), QStringLiteral("10.1.2.3"));
}

void tst_ClientMonitor::changeSignals()
{
    writeMemory(16777216, 8388608);
    writeProcessor(4, 1000, 1000);
    writeProcess(100, 0, 1024);
    HxMemoryMonitor monitor;
    const char *signalNames[] = {SIGNAL(cpuValueChanged()),     SIGNAL(mivonCpuValueChanged()),
                                 SIGNAL(diskValueChanged()),    SIGNAL(ramValueChanged()),
                                 SIGNAL(ramUsedChanged()),      SIGNAL(mivonRamValueChanged()),
                                 SIGNAL(mivonRamUsedChanged()), SIGNAL(dnsChanged())};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const char *name : signalNames)
        spies.push_back(std::make_unique<QSignalSpy>(&monitor, name));
    HxMemoryMonitorPrivate::get(&monitor)->openProcessorQuery();
    writeProcessor(4, 1500, 1500);
    fakeNow = 1000;
    writeProcess(100, 500, 1024);
    monitor.dumpRtDeviceInfo(); // every figure takes a value
    writeProcessor(4, 2000, 2000);
    fakeNow = 2000;
    writeProcess(100, 1000, 1024);
    monitor.dumpRtDeviceInfo(); // the same figures again
    // Processor, disk, memory share and name server only when they change;
    // the three amounts on every sample.
    const QList<int> expected {1, 1, 1, 1, 2, 2, 2, 1};
    for (int i = 0; i < int(spies.size()); ++i)
        QVERIFY2(spies[i]->count() == expected[i], signalNames[i]);
    QCOMPARE(monitor.cpuValue(), 50);
    QCOMPARE(monitor.mivonCpuValue(), 13);
}

void tst_ClientMonitor::memoryFailureEndsTheSampleAfterTheDisk()
{
    writeProcessor(4, 1000, 1000);
    HxMemoryMonitor monitor;
    QSignalSpy ram(&monitor, &HxMemoryMonitor::ramUsedChanged);
    QVERIFY(!QFile::exists(path("meminfo")));
    monitor.dumpRtDeviceInfo();
    QCOMPARE(ram.count(), 0);
    QCOMPARE(monitor.dns(), QString());
    // The disk figure of "/" still came, as df sees it.
    QProcess df;
    df.start(QStringLiteral("df"),
             {QStringLiteral("-B1"), QStringLiteral("--output=size,avail"), QStringLiteral("/")});
    QVERIFY(df.waitForFinished(10000));
    const QList<QByteArray> figures
        = df.readAllStandardOutput().trimmed().split('\n').last().simplified().split(' ');
    const qulonglong total = figures[0].toULongLong(), available = figures[1].toULongLong();
    QVERIFY(qAbs(monitor.diskValue() - int((total - available) / (total / 100))) <= 1);
}

void tst_ClientMonitor::groupDigits_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("999") << qint64(999) << "999";
    QTest::newRow("thousand") << qint64(1000) << "1,000";
    QTest::newRow("million") << qint64(1000000) << "1,000,000";
    QTest::newRow("thousand million") << qint64(1000000000) << "1,000,000,000";
    QTest::newRow("inner zeros") << qint64(1002003004) << "1,002,003,004";
    QTest::newRow("beyond four groups") << qint64(5000000000000) << "5000,000,000,000";
    QTest::newRow("just below a group") << qint64(999999) << "999,999";
}

void tst_ClientMonitor::groupDigits()
{
    QFETCH(qint64, n);
    QTEST(HxMemoryMonitorPrivate::groupDigits(n), "text");
}

void tst_ClientMonitor::address_data()
{
    QTest::addColumn<QList<Adapter>>("adapters");
    QTest::addColumn<QString>("expected");
    const QString before = QStringLiteral("192.0.2.99");
    QTest::newRow("none qualifies: keeps the last value")
        << QList<Adapter> {adapter("lo", upFlags | QNetworkInterface::IsLoopBack, {"127.0.0.1"}),
                           adapter("eth0", QNetworkInterface::IsUp | QNetworkInterface::CanBroadcast,
                                   {"10.0.0.5"})}
        << before;
    QTest::newRow("later of two wins") << QList<Adapter> {adapter("eth0", upFlags, {"10.0.0.5"}),
                                                          adapter("wlan0", upFlags, {"fe80::1", "10.0.0.6"})}
                                       << "10.0.0.6";
    QTest::newRow("VMware never") << QList<Adapter> {adapter("eth0", upFlags, {"10.0.0.5"}),
                                                     adapter("VMware Network Adapter", upFlags, {"10.0.0.7"})}
                                  << "10.0.0.5";
    QTest::newRow("lower-case vmware does")
        << QList<Adapter> {adapter("vmware1", upFlags, {"10.0.0.8"})} << "10.0.0.8";
    QTest::newRow("IPv6 only is skipped")
        << QList<Adapter> {adapter("eth0", upFlags, {"10.0.0.5"}), adapter("eth1", upFlags, {"2001:db8::5"})}
        << "10.0.0.5";
    QTest::newRow("not multicast") << QList<Adapter> {adapter(
        "tun0", upFlags & ~QNetworkInterface::CanMulticast, {"10.8.0.1"})}
                                   << before;
}

void tst_ClientMonitor::address()
{
    QFETCH(QList<Adapter>, adapters);
    QTEST(HxMemoryMonitorPrivate::pickAddress(adapters, QStringLiteral("192.0.2.99")), "expected");
}

void tst_ClientMonitor::systemReport_data()
{
    QTest::addColumn<qulonglong>("availableKb");
    QTest::addColumn<QStringList>("lines");
    // /proc counts in kB: the threshold itself and the next value it can show.
    QTest::newRow("exactly 500 MiB") << qulonglong(512000)
                                     << QStringList {"########### System ############",
                                                     "  Physical Memory:    524,288,000 /  8,589,934,592",
                                                     "  Page File      :      1,048,576 /      2,097,152",
                                                     "  Virtual Memory : 140736414613504 / 140737488355328",
                                                     "  Extended Virtual Memory: 0"};
    QTest::newRow("1 kB more") << qulonglong(512001) << QStringList();
}

void tst_ClientMonitor::systemReport()
{
    QFETCH(qulonglong, availableKb);
    QFETCH(QStringList, lines);
    writeMemory(8388608, availableKb);
    HxMemoryMonitor monitor;
    qInstallMessageHandler(collect);
    monitor.dumpAllMemoryInfo();
    qInstallMessageHandler(nullptr);
    for (int i = 0; i < lines.size(); ++i)
        lines[i]
            .replace(QStringLiteral("140736414613504"), QStringLiteral("140736,414,613,504"))
            .replace(QStringLiteral("140737488355328"), QStringLiteral("140737,488,355,328"));
    QCOMPARE(logLines, lines);
    // The rule at byte precision.
    QVERIFY(HxMemoryMonitorPrivate::isSystemMemoryLow(524288000));
    QVERIFY(!HxMemoryMonitorPrivate::isSystemMemoryLow(524288001));
}

void tst_ClientMonitor::processReport_data()
{
    QTest::addColumn<qulonglong>("rssKb");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("500 MiB") << qulonglong(512000)
                             << QStringList {"####### Current Process #######",
                                             "  Page Fault Count: 12",
                                             "  Working Set Size    :    524,288,000 Max:    614,400,000",
                                             "  Paged Pool Usage    :         40,960 Max:         40,960",
                                             "  Non-Paged Pool Usage:              0 Max:              0",
                                             "  Page File Usage     :          8,192 Max:          8,192",
                                             "  Private Usage: 409,608,192"};
    QTest::newRow("1 kB less") << qulonglong(511999) << QStringList();
}

void tst_ClientMonitor::processReport()
{
    QFETCH(qulonglong, rssKb);
    QFETCH(QStringList, lines);
    writeMemory(8388608, 4194304); // no system report
    writeFile(path("self/stat"), "7 (t) S 1 1 1 0 -1 0 10 0 2 0 1 1 0 0 20 0 1 0 100 0 0\n");
    writeFile(path("self/status"),
              "VmHWM:\t 600000 kB\nVmRSS:\t " + QByteArray::number(rssKb)
                  + " kB\nRssAnon:\t 400000 kB\nVmPTE:\t 40 kB\nVmLck:\t 0 kB\nVmSwap:\t 8 kB\n");
    HxMemoryMonitor monitor;
    qInstallMessageHandler(collect);
    monitor.dumpMyMemoryInfo();
    qInstallMessageHandler(nullptr);
    QCOMPARE(logLines, lines);
}

void tst_ClientMonitor::realProgram()
{
    HxSysInfo::setProcRoot(QString());
    HxSysInfo::setResolvConfPath(QString());
    HxSysInfo::setTickSource(nullptr);
    QTemporaryDir data;
    HxTestProcess core;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HX_DATA_PATH"), data.path());
    core.setProcessEnvironment(env);
    QVERIFY(
        core.startAndWait(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows/MivonLiveTV"), {}));
    qint64 guardian = 0;
    QTRY_VERIFY_WITH_TIMEOUT((guardian = guardianOf(core.processId())) != 0, 30000);
    // The login process takes its time to come up under the sanitizers and load.
    QTRY_VERIFY_WITH_TIMEOUT(routeProcesses(guardian, QStringLiteral("/loginUi")).size() == 1, 30000);
    const QList<qint64> ours {core.processId(), guardian,
                              routeProcesses(guardian, QStringLiteral("/loginUi"))[0]};

    // Other runs of the program may start and end beside this one (other
    // tests, other users of the machine), and the monitor counts every
    // process of the program's name. It reads a process root that holds
    // this run's processes alone, as links to their folders in /proc, beside
    // one process of another name (this test), which it must leave out; the
    // figures are still the kernel's.
    QTemporaryDir root;
    for (const char *name : {"meminfo", "stat", "self"})
        QVERIFY(
            QFile::link(QStringLiteral("/proc/") + QLatin1String(name), root.filePath(QLatin1String(name))));
    const QString self = QString::number(QCoreApplication::applicationPid());
    QVERIFY(QFile::link(QStringLiteral("/proc/") + self, root.filePath(self)));
    HxSysInfo::setProcRoot(root.path());
    // The run's processes (the core, its guardian and the route processes)
    // linked into the root, and the sum of their VmRSS.
    const auto runSum = [&](QList<qint64> *ids) {
        QList<qint64> run {core.processId(), guardian};
        run << childrenOf(guardian);
        for (const QString &entry : QDir(root.path()).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            if (isPid && QString::number(pid) != self && !run.contains(pid))
                QFile::remove(root.filePath(entry));
        }
        qulonglong sum = 0;
        ids->clear();
        for (qint64 pid : qAsConst(run)) {
            if (!isRunning(pid) || procFile(pid, "comm").trimmed() != "MivonLiveTV")
                continue;
            QFile::link(QStringLiteral("/proc/%1").arg(pid), root.filePath(QString::number(pid)));
            for (const QByteArray &entry : procFile(pid, "status").split('\n')) {
                if (entry.startsWith("VmRSS:"))
                    sum += entry.mid(6).trimmed().split(' ').first().toULongLong() * 1024;
            }
            *ids << pid;
        }
        std::sort(ids->begin(), ids->end());
        return sum;
    };
    HxMemoryMonitor monitor;
    bool matched = false;
    QString lastMismatch;
    // A program that has just started still grows (much more so under the
    // sanitizers): give it time to settle rather than a number of tries.
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 0; waited.elapsed() < 30000 && !matched; ++attempt) {
        if (attempt > 0)
            QTest::qWait(100);
        QList<qint64> before, after;
        const qulonglong a = runSum(&before);
        monitor.dumpRtDeviceInfo();
        QList<qint64> listed = HxMemoryMonitorPrivate::processIds();
        std::sort(listed.begin(), listed.end());
        const qulonglong b = runSum(&after);
        if (before != after || listed != before)
            continue;
        for (qint64 pid : ours)
            QVERIFY(listed.contains(pid));
        // Under the sanitizers an idle window still allocates, and the
        // allocator's quarantine makes its resident size creep up a few pages
        // a second: on a loaded machine two samples in a row seldom agree.
        // The monitor read each process between the two samples, so its sum
        // lies between them while the sizes only grow; a process left out or
        // one too many is megabytes outside. A figure that moved and came
        // back can fall outside too: that sample does not count, and a wrong
        // sum never fits, so the wait ends in a failure.
        const double used = monitor.mivonRamUsed() * 1048576.0;
        if (used < double(qMin(a, b)) - 0.5 || used > double(qMax(a, b)) + 0.5) {
            lastMismatch = QStringLiteral("monitor %1 MiB, processes %2 to %3 MiB")
                               .arg(monitor.mivonRamUsed(), 0, 'f', 4)
                               .arg(double(a) / 1048576.0, 0, 'f', 4)
                               .arg(double(b) / 1048576.0, 0, 'f', 4);
            continue;
        }
        matched = true;
    }
    QVERIFY2(matched, qPrintable(lastMismatch.isEmpty() ? QStringLiteral("the run's processes never held still") : lastMismatch));
    HxSysInfo::setProcRoot(QString());

    QString firstServer;
    QFile resolv(QStringLiteral("/etc/resolv.conf"));
    if (resolv.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : resolv.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() > 1 && parts[0] == "nameserver" && firstServer.isEmpty())
                firstServer = QString::fromLatin1(parts[1]);
        }
    }
    QCOMPARE(monitor.dns(), firstServer);
    core.killNow();
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(guardian), 20000);
}

QTEST_GUILESS_MAIN(tst_ClientMonitor)
#include "tst_client_monitor.moc"
