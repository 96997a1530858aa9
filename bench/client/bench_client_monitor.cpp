// One sample of the system monitor on a machine with at least 300
// processes, five of them named as the program's, beside what
// `ps -eo pid,comm,rss,times` reads, done in this process: the listing of
// /proc and each process's stat file, its name, resident set and times
// picked out. The monitor is a running object too, so neither side pays a
// process start; the monitor must be faster than that reading.
#include "benchinterleave.h"
#include "hxmemorymonitor.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int MinimumProcesses = 300;
constexpr int ProgramProcesses = 5;

int processCount()
{
    int count = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        entry.toInt(&isPid);
        count += isPid ? 1 : 0;
    }
    return count;
}

pid_t spawnSleeper(const QByteArray &program)
{
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>("600"), nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

void BM_MonitorSample(benchmark::State &state)
{
    HxMemoryMonitor monitor;
    for (auto _ : state)
        monitor.dumpRtDeviceInfo();
    state.counters["mivonRamUsedMiB"] = monitor.mivonRamUsed();
}
BENCHMARK(BM_MonitorSample)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

// ps's reading of every process: pid, name, resident pages, user and system
// ticks from /proc/<pid>/stat.
void BM_ProcStatOfEveryProcess(benchmark::State &state)
{
    char buffer[4096];
    size_t processes = 0;
    for (auto _ : state) {
        DIR *proc = opendir("/proc");
        unsigned long long sum = 0;
        processes = 0;
        while (const dirent *entry = readdir(proc)) {
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
                continue;
            char path[64];
            std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
            const int fd = open(path, O_RDONLY);
            if (fd < 0)
                continue;
            const ssize_t n = read(fd, buffer, sizeof buffer - 1);
            close(fd);
            if (n <= 0)
                continue;
            buffer[n] = 0;
            // The name ends at the last ')'; the fields after it count from 3.
            const char *open = std::strchr(buffer, '(');
            char *rest = std::strrchr(buffer, ')');
            if (!open || !rest)
                continue;
            char name[64];
            const size_t length = std::min(size_t(rest - open - 1), sizeof name - 1);
            std::memcpy(name, open + 1, length);
            name[length] = 0;
            unsigned long long utime = 0, stime = 0;
            long long rss = 0;
            char *field = rest + 2;
            for (int i = 3; i <= 24 && field; ++i) {
                if (i == 14)
                    utime = std::strtoull(field, nullptr, 10);
                else if (i == 15)
                    stime = std::strtoull(field, nullptr, 10);
                else if (i == 24)
                    rss = std::strtoll(field, nullptr, 10);
                field = std::strchr(field, ' ');
                field = field ? field + 1 : nullptr;
            }
            sum += utime + stime + (unsigned long long)rss + (unsigned char)name[0];
            ++processes;
        }
        closedir(proc);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["processes"] = double(processes);
}
BENCHMARK(BM_ProcStatOfEveryProcess)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // Sleepers named as the program's processes, so the sample reads their
    // times and resident sets as well.
    const QString program = folder.filePath(QStringLiteral("MivonLiveTV"));
    QFile::copy(QStringLiteral("/bin/sleep"), program);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    std::vector<pid_t> sleepers;
    for (int i = 0; i < ProgramProcesses; ++i)
        sleepers.push_back(spawnSleeper(QFile::encodeName(program)));
    while (processCount() < MinimumProcesses)
        sleepers.push_back(spawnSleeper("/bin/sleep"));
    std::printf("processes: %d\n", processCount());

    hxbench::initializeInterleaved(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_MonitorSample/real_time", "BM_ProcStatOfEveryProcess/real_time", 1.0);

    for (pid_t pid : sleepers) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    return 0;
}
