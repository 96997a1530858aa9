/*
 * Samples load figures on a one-second timer and checks memory for a log report on a 30-second
 * one. timerEvent() sends the sample tick to dumpRtDeviceInfo(), which lists the program's
 * processes once and runs the private class's samplers in turn; these store into the fields that
 * the getters read and emit the change signals. The processor figures are differences between two
 * readings, so the previous reading is kept between ticks. The report tick goes to
 * dumpMyMemoryInfo(), which writes only past the thresholds.
 */
#include "hxmemorymonitor.h"
#include "hxmemorymonitor_p.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QTimerEvent>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcMemoryMonitor, "Hx.MemoryMonitor")

namespace {

constexpr int ReportIntervalMs = 30000;
constexpr int SampleIntervalMs = 1000;
constexpr int ProcessorQueryDelayMs = 5000;
constexpr uint64_t ReportThreshold = 524288000; // 500 MiB
constexpr double GiB = 1073741824.0;
constexpr double MiB = 1048576.0;

// Stores before it emits, so a slot that reads the property back gets the new value. An equal
// value emits nothing.
template<typename T>
void assignIfChanged(T &field, const T &value, HxMemoryMonitor *q, void (HxMemoryMonitor::*signal)())
{
    if (field == value)
        return;
    field = value;
    emit(q->*signal)();
}

QString padded(uint64_t value)
{
    return QStringLiteral("%1").arg(HxMemoryMonitorPrivate::groupDigits(qint64(value)), 14);
}

void report(const QString &line)
{
    // The text goes in as an argument, not as the format, so a percent sign in it stays literal.
    qCInfo(lcMemoryMonitor, "%s", line.toLatin1().constData());
}

} // namespace

QList<qint64> HxMemoryMonitorPrivate::processIds()
{
    return HxSysInfo::processIds(QStringLiteral("MivonLiveTV"));
}

// Groups after the first are filled with zeros to three digits: 1000005 splits into 1, 0 and 5 and
// gives 1,000,005. Nothing is split above the thousand millions, so 1234567890123 gives
// 1234,567,890,123.
QString HxMemoryMonitorPrivate::groupDigits(qint64 n)
{
    const auto group = [](qint64 value) { return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0')); };
    if (n >= 1000000000)
        return QStringLiteral("%1,%2,%3,%4")
            .arg(n / 1000000000)
            .arg(group((n % 1000000000) / 1000000), group((n % 1000000) / 1000), group(n % 1000));
    if (n >= 1000000)
        return QStringLiteral("%1,%2,%3").arg(n / 1000000).arg(group((n % 1000000) / 1000), group(n % 1000));
    if (n >= 1000)
        return QStringLiteral("%1,%2").arg(n / 1000).arg(group(n % 1000));
    return QString::number(n);
}

QString HxMemoryMonitorPrivate::pickAddress(const QList<Adapter> &adapters, const QString &current)
{
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning
        | QNetworkInterface::CanBroadcast | QNetworkInterface::CanMulticast;
    QString address = current;
    for (const Adapter &adapter : adapters) {
        if ((adapter.flags & wanted) != wanted || (adapter.flags & QNetworkInterface::IsLoopBack)
            || adapter.humanReadableName.contains(QLatin1String("VMware")))
            continue;
        for (const QHostAddress &entry : adapter.addresses) {
            if (entry.protocol() == QAbstractSocket::IPv4Protocol) {
                address = entry.toString();
                // Leaves the inner loop only: an adapter gives its first IPv4 address, and a later
                // adapter that qualifies still replaces it.
                break;
            }
        }
    }
    return address;
}

QList<HxMemoryMonitorPrivate::Adapter> HxMemoryMonitorPrivate::systemAdapters()
{
    QList<Adapter> adapters;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        Adapter adapter {interface.humanReadableName(), interface.flags(), {}};
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            adapter.addresses << entry.ip();
        adapters << adapter;
    }
    return adapters;
}

bool HxMemoryMonitorPrivate::isSystemMemoryLow(uint64_t availablePhysical)
{
    return availablePhysical <= ReportThreshold;
}

bool HxMemoryMonitorPrivate::isProcessMemoryHigh(uint64_t workingSet)
{
    return workingSet >= ReportThreshold;
}

void HxMemoryMonitorPrivate::openProcessorQuery()
{
    processorQueryOpen = HxSysInfo::processorTimes(&processorBase);
}

void HxMemoryMonitorPrivate::sampleDisk()
{
    Q_Q(HxMemoryMonitor);
    uint64_t total = 0, free = 0;
    // With a total below 100, total / 100 would be zero and the division below would fail.
    if (!HxSysInfo::diskSpace(QStringLiteral("/"), &total, &free) || total < 100)
        return;
    // The total is divided by 100 rather than the used part multiplied, so nothing can overflow:
    // 1000 in all with 250 free gives 750 / 10 = 75.
    assignIfChanged(diskValue, int((total - free) / (total / 100)), q, &HxMemoryMonitor::diskValueChanged);
}

// False means that the machine's memory could not be read, and dumpRtDeviceInfo() then drops the
// rest of the sample. A single process that can't be read, say one that has just ended, only adds
// nothing to the sum.
bool HxMemoryMonitorPrivate::sampleMemory(const QList<qint64> &ids)
{
    Q_Q(HxMemoryMonitor);
    HxSysInfo::MemoryStatus status;
    if (!HxSysInfo::memoryStatus(&status)) {
        qCWarning(lcMemoryMonitor, "failed: %d", errno);
        return false;
    }
    const uint64_t used = status.totalPhys - status.availPhys;
    if (status.totalPhys >= 100)
        assignIfChanged(ramValue, int(used / (status.totalPhys / 100)), q, &HxMemoryMonitor::ramValueChanged);
    ramUsed = double(used) / GiB;
    emit q->ramUsedChanged();
    // 64 bits: the program's resident sets pass 4 GiB on a busy lesson.
    uint64_t sum = 0;
    for (qint64 pid : ids) {
        uint64_t bytes = 0;
        if (HxSysInfo::workingSet(pid, &bytes))
            sum += bytes;
    }
    mivonRamValue = double(sum) / (double(status.totalPhys) / 100.0);
    emit q->mivonRamValueChanged();
    mivonRamUsed = double(sum) / MiB;
    emit q->mivonRamUsedChanged();
    return true;
}

void HxMemoryMonitorPrivate::sampleProcessor()
{
    Q_Q(HxMemoryMonitor);
    HxSysInfo::ProcessorTimes now;
    if (!processorQueryOpen || !HxSysInfo::processorTimes(&now))
        return;
    const double value = HxSysInfo::processorLoad(processorBase, now);
    // This reading becomes the base of the next one, so each load covers the time since the last
    // successful reading, not since the start.
    processorBase = now;
    // The C library's own formatting, whose rounding of halves the figure
    // has always had.
    char text[32];
    std::snprintf(text, sizeof text, "%2.0f", value + 0.5);
    // atoi skips the space that the width of 2 puts before a single digit.
    const int load = std::atoi(text);
    assignIfChanged(cpuValue, load, q, &HxMemoryMonitor::cpuValueChanged);
}

// Adds up each process's share of the whole machine. With 500 more processor time over an interval
// of 1000 on four processors the share is 50, and 50 / 4 + 0.5 is cut to 13. Rounding is per
// process, before the sum. On the first call the previous tick and totals are all 0, so the figure
// covers the whole tick count rather than one second.
void HxMemoryMonitorPrivate::sampleProgramProcessor(const QList<qint64> &ids)
{
    Q_Q(HxMemoryMonitor);
    const uint32_t now = HxSysInfo::tickCount();
    const uint32_t interval = now - previousTick; // wraps like the tick
    previousTick = now;
    const int processors = qMax(1, HxSysInfo::processorCount());
    int sum = 0;
    QHash<qint64, uint64_t> totals;
    for (qint64 pid : ids) {
        uint64_t total = 0;
        if (!HxSysInfo::processTimes(pid, &total)) {
            qDebug("GetProcessTimes failed");
            continue;
        }
        const qint64 previous = qint64(previousTotals.value(pid, 0));
        totals.insert(pid, total);
        // Two calls within one tick leave nothing to divide by; mivonCpuValue then keeps its
        // value.
        if (interval == 0)
            continue;
        // Signed, so a total below the stored one, as when an id was reused between samples, gives
        // a negative share instead of wrapping to a huge one.
        const int share = int((qint64(total) - previous) * 100 / qint64(interval));
        sum += int(double(share) / processors + 0.5);
    }
    // Ended processes drop out, so a reused id starts from nothing.
    previousTotals = totals;
    if (interval != 0)
        assignIfChanged(mivonCpuValue, sum, q, &HxMemoryMonitor::mivonCpuValueChanged);
}

void HxMemoryMonitorPrivate::sampleNameServer()
{
    Q_Q(HxMemoryMonitor);
    const QString server = HxSysInfo::firstNameServer();
    if (server.isEmpty()) {
        qDebug("Call to GetNetworkParams failed. Return Value");
        return;
    }
    assignIfChanged(dns, server, q, &HxMemoryMonitor::dnsChanged);
}

void HxMemoryMonitorPrivate::sampleAddress()
{
    Q_Q(HxMemoryMonitor);
    assignIfChanged(ip, pickAddress(systemAdapters(), ip), q, &HxMemoryMonitor::ipChanged);
}

HxMemoryMonitor::HxMemoryMonitor(QObject *parent)
    : HxMemoryMonitor(*new HxMemoryMonitorPrivate(this), parent)
{
}

HxMemoryMonitor::HxMemoryMonitor(HxMemoryMonitorPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    // Runs from construction, whether or not start() was called; cpuValue stays 0 until the base
    // is there. With this as context the call is dropped if the monitor is destroyed first.
    QTimer::singleShot(ProcessorQueryDelayMs, this, [this] { d_func()->openProcessorQuery(); });
}

HxMemoryMonitor::~HxMemoryMonitor() = default;

int HxMemoryMonitor::cpuValue() const
{
    return d_func()->cpuValue;
}

int HxMemoryMonitor::mivonCpuValue() const
{
    return d_func()->mivonCpuValue;
}

int HxMemoryMonitor::diskValue() const
{
    return d_func()->diskValue;
}

int HxMemoryMonitor::ramValue() const
{
    return d_func()->ramValue;
}

double HxMemoryMonitor::ramUsed() const
{
    return d_func()->ramUsed;
}

double HxMemoryMonitor::mivonRamValue() const
{
    return d_func()->mivonRamValue;
}

double HxMemoryMonitor::mivonRamUsed() const
{
    return d_func()->mivonRamUsed;
}

QString HxMemoryMonitor::ip() const
{
    return d_func()->ip;
}

QString HxMemoryMonitor::dns() const
{
    return d_func()->dns;
}

// An id of 0 stands for a timer that isn't running, so a second call starts no second timer. The
// first sample comes after one interval, not at once.
void HxMemoryMonitor::start()
{
    Q_D(HxMemoryMonitor);
    if (!d->reportTimer)
        d->reportTimer = startTimer(ReportIntervalMs, Qt::CoarseTimer);
    if (!d->sampleTimer)
        d->sampleTimer = startTimer(SampleIntervalMs, Qt::CoarseTimer);
}

// Puts the ids back to 0, without which start() would take the timers for running and do nothing.
// The figures keep their last values.
void HxMemoryMonitor::stop()
{
    Q_D(HxMemoryMonitor);
    for (int *id : {&d->reportTimer, &d->systemReportTimer, &d->sampleTimer}) {
        if (*id)
            killTimer(*id);
        *id = 0;
    }
}

void HxMemoryMonitor::timerEvent(QTimerEvent *event)
{
    Q_D(HxMemoryMonitor);
    if (event->timerId() == d->reportTimer)
        dumpMyMemoryInfo();
    else if (event->timerId() == d->systemReportTimer)
        dumpSystemMemoryInfo();
    else if (event->timerId() == d->sampleTimer)
        dumpRtDeviceInfo();
    else
        QObject::timerEvent(event);
}

void HxMemoryMonitor::dumpRtDeviceInfo()
{
    Q_D(HxMemoryMonitor);
    // Listed once, so the memory and processor figures of a sample cover the same processes.
    const QList<qint64> ids = HxMemoryMonitorPrivate::processIds();
    d->sampleDisk();
    if (!d->sampleMemory(ids))
        return;
    d->sampleProcessor();
    d->sampleProgramProcessor(ids);
    d->sampleNameServer();
    d->sampleAddress();
}

void HxMemoryMonitor::dumpAllMemoryInfo()
{
    dumpSystemMemoryInfo();
}

void HxMemoryMonitor::dumpSystemMemoryInfo()
{
    HxSysInfo::MemoryStatus status;
    if (!HxSysInfo::memoryStatus(&status)) {
        qCWarning(lcMemoryMonitor, "failed: %d", errno);
        return;
    }
    if (!HxMemoryMonitorPrivate::isSystemMemoryLow(status.availPhys))
        return;
    report(QStringLiteral("########### System ############"));
    report(
        QStringLiteral("  Physical Memory: %1 / %2").arg(padded(status.availPhys), padded(status.totalPhys)));
    report(QStringLiteral("  Page File      : %1 / %2")
               .arg(padded(status.availPageFile), padded(status.totalPageFile)));
    report(QStringLiteral("  Virtual Memory : %1 / %2")
               .arg(padded(status.availVirtual), padded(status.totalVirtual)));
    report(QStringLiteral("  Extended Virtual Memory: %1")
               .arg(HxMemoryMonitorPrivate::groupDigits(qint64(status.availExtendedVirtual))));
}

// The two reports have separate gates: with 2 GiB available and a working set of 600 MiB only the
// process block is written.
void HxMemoryMonitor::dumpMyMemoryInfo()
{
    dumpSystemMemoryInfo();
    HxSysInfo::ProcessMemory memory;
    if (!HxSysInfo::currentProcessMemory(&memory)) {
        qCWarning(lcMemoryMonitor, "failed: %d", errno);
        return;
    }
    if (!HxMemoryMonitorPrivate::isProcessMemoryHigh(memory.workingSet))
        return;
    const auto pair = [](const char *label, uint64_t current, uint64_t peak) {
        report(QLatin1String(label) + QStringLiteral("%1 Max: %2").arg(padded(current), padded(peak)));
    };
    report(QStringLiteral("####### Current Process #######"));
    report(QStringLiteral("  Page Fault Count: %1").arg(memory.pageFaultCount));
    pair("  Working Set Size    : ", memory.workingSet, memory.peakWorkingSet);
    pair("  Paged Pool Usage    : ", memory.pagedPool, memory.peakPagedPool);
    pair("  Non-Paged Pool Usage: ", memory.nonPagedPool, memory.peakNonPagedPool);
    pair("  Page File Usage     : ", memory.pageFile, memory.peakPageFile);
    report(QStringLiteral("  Private Usage: %1")
               .arg(HxMemoryMonitorPrivate::groupDigits(qint64(memory.privateUsage))));
}
