#include "hxsysinfo.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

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

// What the "exe" link of a process said, with the name it had then.
struct ExeVerdict
{
    QByteArray comm;
    bool listed = false;
    unsigned generation = 0;
};

struct ExeVerdicts
{
    QMutex mutex;
    QString root;
    QString name;
    QHash<qint64, ExeVerdict> byPid;
    unsigned generation = 0;
};

ExeVerdicts &exeVerdicts()
{
    static ExeVerdicts instance;
    return instance;
}

QString chosen(const QString &set, const char *variable, const char *fallback)
{
    if (!set.isEmpty())
        return set;
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QByteArray readFile(const QString &path)
{
    // Files of /proc report a size of 0: read until the end. The monitor
    // reads several of them per sample; a QFile would add a stat and its
    // buffering to each.
    QByteArray text;
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    int used = 0;
    for (;;) {
        if (text.size() - used < 4096)
            text.resize(used + 8192);
        const ssize_t n = read(fd, text.data() + used, size_t(text.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += int(n);
    }
    close(fd);
    text.resize(used);
    return text;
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
    // The monitor asks this every few seconds for every process of the
    // machine: one listing of the root (its entries' types come with it)
    // and one read of each "comm", without Qt's file objects around them.
    // Where the name does not name the program, the "exe" link is read; what
    // it said is kept for as long as the process keeps its id and its name,
    // since the link changes only with an exec, which renames the process
    // (most of a machine's processes, kernel threads among them, never match
    // and need the lookup only once).
    const QString rootPath = procRoot();
    const QByteArray root = QFile::encodeName(rootPath);
    const int rootFd = open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = rootFd >= 0 ? fdopendir(rootFd) : nullptr;
    if (!dir) {
        if (rootFd >= 0)
            close(rootFd);
        return ids;
    }
    ExeVerdicts &verdicts = exeVerdicts();
    QMutexLocker locker(&verdicts.mutex);
    if (verdicts.root != rootPath || verdicts.name != name) {
        verdicts.root = rootPath;
        verdicts.name = name;
        verdicts.byPid.clear();
    }
    const unsigned generation = ++verdicts.generation;
    // Names are compared as bytes where both are ASCII, which is what the
    // case-insensitive comparison of their text comes to then.
    const QByteArray nameBytes = name.toLocal8Bit();
    bool nameIsAscii = true;
    for (const char c : nameBytes)
        nameIsAscii = nameIsAscii && uchar(c) < 0x80;
    const auto sameName = [&](const char *bytes, int length) {
        bool ascii = nameIsAscii;
        for (int i = 0; ascii && i < length; ++i)
            ascii = uchar(bytes[i]) < 0x80;
        if (ascii)
            return length == nameBytes.size() && qstrnicmp(bytes, nameBytes.constData(), uint(length)) == 0;
        return QString::fromLocal8Bit(bytes, length).compare(name, Qt::CaseInsensitive) == 0;
    };
    char text[PATH_MAX + 1];
    char path[64];
    while (const dirent *entry = readdir(dir)) {
        const char *digits = entry->d_name;
        if (*digits < '0' || *digits > '9')
            continue;
        qint64 pid = 0;
        bool isPid = true;
        for (const char *c = digits; *c && isPid; ++c) {
            isPid = *c >= '0' && *c <= '9' && pid < (qint64(1) << 58);
            pid = pid * 10 + (*c - '0');
        }
        if (!isPid)
            continue;
        if (entry->d_type != DT_DIR) {
            struct stat info
            {
            };
            // A link to a folder counts as one, as it always has.
            const bool mayBeFolder = entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK;
            if (!mayBeFolder || fstatat(rootFd, digits, &info, 0) != 0 || !S_ISDIR(info.st_mode))
                continue;
        }
        std::snprintf(path, sizeof path, "%s/comm", digits);
        int commLength = 0;
        const int fd = openat(rootFd, path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            // A task's name is at most 15 bytes and a newline; the buffer
            // takes any stand-in's whole.
            const ssize_t length = read(fd, text, sizeof text - 1);
            close(fd);
            commLength = length > 0 ? int(length) : 0;
        }
        // As QByteArray::trimmed() has it.
        const char *comm = text;
        while (commLength > 0 && std::isspace(uchar(comm[commLength - 1])))
            --commLength;
        while (commLength > 0 && std::isspace(uchar(*comm))) {
            ++comm;
            --commLength;
        }
        bool listed = commLength > 0 && sameName(comm, commLength);
        if (!listed) {
            const QByteArray commBytes = QByteArray::fromRawData(comm, commLength);
            auto known = verdicts.byPid.find(pid);
            if (known != verdicts.byPid.end() && known->comm == commBytes) {
                listed = known->listed;
                known->generation = generation;
            } else {
                ExeVerdict verdict {QByteArray(comm, commLength), false, generation};
                std::snprintf(path, sizeof path, "%s/exe", digits);
                const ssize_t length = readlinkat(rootFd, path, text, sizeof text - 1);
                if (length > 0) {
                    text[length] = 0;
                    const char *slash = std::strrchr(text, '/');
                    const char *exe = slash ? slash + 1 : text;
                    listed = sameName(exe, int(std::strlen(exe)));
                }
                verdict.listed = listed;
                verdicts.byPid.insert(pid, verdict);
            }
        }
        if (listed)
            ids << pid;
    }
    closedir(dir);
    // Ended processes drop out, so a reused id is looked at afresh.
    for (auto it = verdicts.byPid.begin(); it != verdicts.byPid.end();)
        it = it->generation == generation ? it + 1 : verdicts.byPid.erase(it);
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
