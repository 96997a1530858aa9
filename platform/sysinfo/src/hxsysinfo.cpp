#include "hxsysinfo.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <atomic>
#include <chrono>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

struct Overrides
{
    QMutex mutex;
    QString procRoot;
    QString resolvConf;
};

Overrides &overrides()
{
    static Overrides instance;
    return instance;
}

std::atomic<uint32_t (*)()> tickSource {nullptr};

QString chosen(const QString &set, const char *variable, const char *fallback)
{
    if (!set.isEmpty())
        return set;
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QByteArray readFile(const QString &path)
{
    // Files of /proc report a size of 0: read until the end.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray procFile(const QString &name)
{
    return readFile(HxSysInfo::procRoot() + QLatin1Char('/') + name);
}

QList<QByteArray> fields(const QByteArray &line)
{
    return line.simplified().split(' ');
}

// "Key:   123 kB" lines of status and meminfo files, as bytes.
bool keyedBytes(const QByteArray &text, const char *key, uint64_t *bytes)
{
    const QByteArray wanted = QByteArray(key) + ':';
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(wanted))
            continue;
        const QList<QByteArray> parts = fields(line.mid(wanted.size()));
        bool ok = false;
        const uint64_t value = parts.value(0).toULongLong(&ok);
        if (!ok)
            return false;
        *bytes = parts.value(1) == "kB" ? value * 1024 : value;
        return true;
    }
    return false;
}

// The fields of "<pid>/stat" after the name in parentheses, which may hold
// spaces: element 0 is the state (field 3 of proc(5)).
QList<QByteArray> statFields(const QByteArray &stat)
{
    const int close = stat.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : fields(stat.mid(close + 1));
}

uint64_t clockTicksPerSecond()
{
    static const long ticks = sysconf(_SC_CLK_TCK);
    return ticks > 0 ? uint64_t(ticks) : 100;
}

uint32_t steadyMs()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The user-space part of the address space (47 bits on x86-64 and most
// 64-bit kernels, 3 GiB on 32-bit ones).
uint64_t userAddressSpace()
{
    return sizeof(void *) == 8 ? (uint64_t(1) << 47) : (uint64_t(3) << 30);
}

bool isProcessName(const QString &name, const QString &comm, const QString &exe)
{
    return comm.compare(name, Qt::CaseInsensitive) == 0 || exe.compare(name, Qt::CaseInsensitive) == 0;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether a descriptor of `pid` other than `ownFd` (in this process) opens
// the file.
bool holdsFile(const char *pid, const struct stat &target, int ownFd)
{
    const std::string folder = std::string("/proc/") + pid + "/fd";
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return false;
    const bool self = pid_t(atol(pid)) == getpid();
    bool held = false;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        if (self && (atoi(entry->d_name) == ownFd || atoi(entry->d_name) == dirfd(dir)))
            continue;
        struct stat info
        {
        };
        if (stat((folder + "/" + entry->d_name).c_str(), &info) == 0 && sameFile(info, target)) {
            held = true;
            break;
        }
    }
    closedir(dir);
    return held;
}

} // namespace

namespace HxSysInfo {

QString procRoot()
{
    Overrides &o = overrides();
    QMutexLocker locker(&o.mutex);
    return chosen(o.procRoot, "HX_PROC_ROOT", "/proc");
}

void setProcRoot(const QString &path)
{
    Overrides &o = overrides();
    QMutexLocker locker(&o.mutex);
    o.procRoot = path;
}

QString resolvConfPath()
{
    Overrides &o = overrides();
    QMutexLocker locker(&o.mutex);
    return chosen(o.resolvConf, "HX_RESOLV_CONF", "/etc/resolv.conf");
}

void setResolvConfPath(const QString &path)
{
    Overrides &o = overrides();
    QMutexLocker locker(&o.mutex);
    o.resolvConf = path;
}

uint32_t tickCount()
{
    uint32_t (*source)() = tickSource.load();
    return source ? source() : steadyMs();
}

void setTickSource(uint32_t (*source)())
{
    tickSource.store(source);
}

int processorCount()
{
    int count = 0;
    for (const QByteArray &line : procFile(QStringLiteral("stat")).split('\n')) {
        if (line.startsWith("cpu") && line.size() > 3 && line.at(3) >= '0' && line.at(3) <= '9')
            ++count;
    }
    return count;
}

bool processorTimes(ProcessorTimes *times)
{
    const QByteArray stat = procFile(QStringLiteral("stat"));
    for (const QByteArray &line : stat.split('\n')) {
        if (!line.startsWith("cpu "))
            continue;
        const QList<QByteArray> parts = fields(line);
        if (parts.size() < 5)
            return false;
        ProcessorTimes result;
        // user nice system idle iowait irq softirq steal; guest time is
        // already inside user and nice.
        for (int i = 1; i < parts.size() && i <= 8; ++i)
            result.total += parts[i].toULongLong();
        result.idle = parts[4].toULongLong() + parts.value(5).toULongLong();
        *times = result;
        return true;
    }
    return false;
}

double processorLoad(const ProcessorTimes &before, const ProcessorTimes &after)
{
    if (after.total <= before.total)
        return 0.0;
    const double total = double(after.total - before.total);
    const double idle = after.idle >= before.idle ? double(after.idle - before.idle) : 0.0;
    return idle >= total ? 0.0 : (total - idle) * 100.0 / total;
}

bool memoryStatus(MemoryStatus *status)
{
    const QByteArray meminfo = procFile(QStringLiteral("meminfo"));
    MemoryStatus result;
    if (!keyedBytes(meminfo, "MemTotal", &result.totalPhys) || result.totalPhys == 0)
        return false;
    if (!keyedBytes(meminfo, "MemAvailable", &result.availPhys)
        && !keyedBytes(meminfo, "MemFree", &result.availPhys))
        return false;
    keyedBytes(meminfo, "SwapTotal", &result.totalPageFile);
    keyedBytes(meminfo, "SwapFree", &result.availPageFile);
    result.totalVirtual = userAddressSpace();
    uint64_t used = 0;
    keyedBytes(procFile(QStringLiteral("self/status")), "VmSize", &used);
    result.availVirtual = used < result.totalVirtual ? result.totalVirtual - used : 0;
    *status = result;
    return true;
}

bool diskSpace(const QString &path, uint64_t *totalBytes, uint64_t *freeToCaller)
{
    struct statvfs info
    {
    };
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *totalBytes = uint64_t(info.f_blocks) * info.f_frsize;
    *freeToCaller = uint64_t(info.f_bavail) * info.f_frsize;
    return true;
}

QList<qint64> processIds(const QString &name)
{
    QList<qint64> ids;
    if (name.isEmpty())
        return ids;
    const QString root = procRoot();
    const QStringList entries = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString folder = root + QLatin1Char('/') + entry;
        const QString comm = QString::fromLocal8Bit(readFile(folder + QStringLiteral("/comm")).trimmed());
        const QString exe = QFileInfo(QFile::symLinkTarget(folder + QStringLiteral("/exe"))).fileName();
        if (isProcessName(name, comm, exe))
            ids << pid;
    }
    return ids;
}

bool processTimes(qint64 pid, uint64_t *totalMs)
{
    const QList<QByteArray> parts = statFields(procFile(QStringLiteral("%1/stat").arg(pid)));
    // utime and stime are fields 14 and 15, here 11 and 12.
    if (parts.size() < 13)
        return false;
    bool userOk = false, systemOk = false;
    const uint64_t ticks = parts[11].toULongLong(&userOk) + parts[12].toULongLong(&systemOk);
    if (!userOk || !systemOk)
        return false;
    *totalMs = ticks * 1000 / clockTicksPerSecond();
    return true;
}

bool workingSet(qint64 pid, uint64_t *bytes)
{
    return keyedBytes(procFile(QStringLiteral("%1/status").arg(pid)), "VmRSS", bytes);
}

bool currentProcessMemory(ProcessMemory *memory)
{
    const QByteArray status = procFile(QStringLiteral("self/status"));
    const QList<QByteArray> stat = statFields(procFile(QStringLiteral("self/stat")));
    ProcessMemory result;
    if (!keyedBytes(status, "VmRSS", &result.workingSet) || stat.size() < 10)
        return false;
    // minflt and majflt are fields 10 and 12.
    result.pageFaultCount = stat[7].toULongLong() + stat[9].toULongLong();
    keyedBytes(status, "VmHWM", &result.peakWorkingSet);
    keyedBytes(status, "VmPTE", &result.pagedPool);
    keyedBytes(status, "VmLck", &result.nonPagedPool);
    keyedBytes(status, "VmSwap", &result.pageFile);
    uint64_t anonymous = 0;
    keyedBytes(status, "RssAnon", &anonymous);
    result.peakPagedPool = result.pagedPool;
    result.peakNonPagedPool = result.nonPagedPool;
    result.peakPageFile = result.pageFile;
    result.privateUsage = anonymous + result.pageFile;
    *memory = result;
    return true;
}

QString firstNameServer()
{
    for (const QByteArray &raw : readFile(resolvConfPath()).split('\n')) {
        const QList<QByteArray> parts = fields(raw);
        if (parts.size() >= 2 && parts[0] == "nameserver")
            return QString::fromLatin1(parts[1]);
    }
    return QString();
}

bool canOpenExclusively(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat target
    {
    };
    bool free = fstat(fd, &target) == 0;
    if (DIR *proc = free ? opendir("/proc") : nullptr) {
        while (dirent *entry = readdir(proc)) {
            if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9' && holdsFile(entry->d_name, target, fd)) {
                free = false;
                break;
            }
        }
        closedir(proc);
    }
    close(fd);
    return free;
}

} // namespace HxSysInfo
