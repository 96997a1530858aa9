// One sample of the system monitor on a machine with at least 300
// processes, five of them named as the program's, beside one run of
// `ps -eo pid,comm,rss,times`, which reads the same figures of every
// process: the monitor must be faster than the command.
#include "hxmemorymonitor.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <vector>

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
BENCHMARK(BM_MonitorSample)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PsCommand(benchmark::State &state)
{
    char buffer[65536];
    for (auto _ : state) {
        FILE *ps = popen("ps -eo pid,comm,rss,times", "r");
        size_t total = 0;
        while (size_t n = fread(buffer, 1, sizeof buffer, ps))
            total += n;
        pclose(ps);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PsCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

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

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_MonitorSample/real_time", "BM_PsCommand/real_time", 1.0);

    for (pid_t pid : sleepers) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    return 0;
}
