#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// What the machine tells about itself, read from the Linux kernel's files.
//
// Everything below /proc is read under the proc root, "/proc" unless the
// environment variable HX_PROC_ROOT or setProcRoot() names another folder; the
// name servers come from HX_RESOLV_CONF or setResolvConfPath(), else
// "/etc/resolv.conf". Tests build small fixture trees this way: "stat",
// "meminfo", "self/status", "self/stat" and "<pid>/{stat,status,comm,exe}".
//
// Functions return false (or an empty value) when a file is missing or does
// not parse, and leave their outputs alone then. Any thread may call them.
namespace HxSysInfo {

QString procRoot();
void setProcRoot(const QString &path); // empty: back to the default
QString resolvConfPath();
void setResolvConfPath(const QString &path);

// Milliseconds on the monotonic clock as a 32-bit count that wraps after
// about 49.7 days; differences of two readings taken less than that apart
// are exact in unsigned 32-bit arithmetic. setTickSource() replaces the clock
// (null: back to the real one), for tests that need chosen intervals.
uint32_t tickCount();
void setTickSource(uint32_t (*source)());

// The "cpuN" lines of <root>/stat.
int processorCount();

// The whole machine's processor time in clock ticks from the "cpu" line of
// <root>/stat: all of it, and the idle part (idle plus iowait).
struct ProcessorTimes
{
    uint64_t total = 0;
    uint64_t idle = 0;
};
bool processorTimes(ProcessorTimes *times);

// The busy share between two readings, in percent (0 when no time passed).
double processorLoad(const ProcessorTimes &before, const ProcessorTimes &after);

// Memory of the machine, in bytes. Physical memory from MemTotal and
// MemAvailable, the page file from SwapTotal and SwapFree, the virtual
// address space of this process as the user-space size of the architecture
// less its VmSize (self/status); there is no extended virtual memory here.
struct MemoryStatus
{
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
    uint64_t totalPageFile = 0;
    uint64_t availPageFile = 0;
    uint64_t totalVirtual = 0;
    uint64_t availVirtual = 0;
    uint64_t availExtendedVirtual = 0;
};
bool memoryStatus(MemoryStatus *status);

// statvfs() of `path`: its size and the bytes an unprivileged caller may
// still use.
bool diskSpace(const QString &path, uint64_t *totalBytes, uint64_t *freeToCaller);

// The processes whose name ("comm") or executable's file name equals `name`
// without regard to case, in the order of the proc root's listing.
QList<qint64> processIds(const QString &name);
// User plus system time of a process in milliseconds ("<pid>/stat").
bool processTimes(qint64 pid, uint64_t *totalMs);
// Resident set of a process in bytes (VmRSS of "<pid>/status").
bool workingSet(qint64 pid, uint64_t *bytes);

// This process's memory counters, in the places a report of them expects:
// page faults (minor and major, "self/stat"); the working set and its peak
// (VmRSS, VmHWM); page tables for the paged pool and locked memory for the
// non-paged pool (VmPTE, VmLck; Linux keeps no peaks of them, so the peak is
// the current value); swap for the page file (VmSwap); anonymous resident
// memory plus swap as the private bytes.
struct ProcessMemory
{
    uint64_t pageFaultCount = 0;
    uint64_t workingSet = 0;
    uint64_t peakWorkingSet = 0;
    uint64_t pagedPool = 0;
    uint64_t peakPagedPool = 0;
    uint64_t nonPagedPool = 0;
    uint64_t peakNonPagedPool = 0;
    uint64_t pageFile = 0;
    uint64_t peakPageFile = 0;
    uint64_t privateUsage = 0;
};
bool currentProcessMemory(ProcessMemory *memory);

// The first "nameserver" of the resolver configuration, empty when none.
QString firstNameServer();

// True when `path` exists, this process may open it for writing, and no
// process (this one included) holds it open: each readable /proc/<pid>/fd is
// looked at. Descriptors of other users' processes cannot be seen and do not
// count. Reads the real /proc whatever the proc root.
bool canOpenExclusively(const QString &path);

} // namespace HxSysInfo
