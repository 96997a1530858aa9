#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

// The device benchmarks need the sandbox's own sound server: without one
// they run themselves again under the test runner, which starts it.
inline void ensureSoundServer(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        return;
    std::vector<char *> args {const_cast<char *>(HX_TEST_RUNNER), const_cast<char *>("pulse")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(HX_TEST_RUNNER, args.data());
    std::perror("cannot start the test runner");
}

inline QString pactl(const QStringList &args)
{
    QProcess process;
    process.start("pactl", args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// CPU seconds (user + system) of a whole process so far, all its threads
// included, from the kernel's nanosecond clock: parec's share of a 30 s run
// is a few tenths of a second, where clock ticks would be a coarse ruler.
inline double processCpuSeconds(pid_t pid)
{
    clockid_t clock;
    timespec now {};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return 0;
    return now.tv_sec + now.tv_nsec / 1e9;
}

inline double selfCpuSeconds()
{
    return processCpuSeconds(getpid());
}

// CPU seconds of one thread of this process so far (nanoseconds on the CPU,
// the first field of its schedstat).
inline double threadCpuSeconds(const QString &tid)
{
    QFile stat(QString("/proc/self/task/%1/schedstat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(0).toDouble() / 1e9;
}
