#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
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

// CPU seconds (user + system) of this process so far.
inline double selfCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of a running child, from /proc (clock ticks).
inline double childCpuSeconds(qint64 pid)
{
    QFile stat(QString("/proc/self/task/%1/stat").arg(pid));
    if (!QFile::exists(stat.fileName()))
        stat.setFileName(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}
