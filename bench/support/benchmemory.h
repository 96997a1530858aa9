#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), 0 when absent.
// Writing 5 to /proc/self/clear_refs starts VmHWM again from the current set.
inline qulonglong statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toULongLong();
    }
    return 0;
}

// Runs this benchmark again with the arguments, so that one side's memory is
// measured in a process of its own, and reads the two numbers it prints.
inline bool childNumbers(const QStringList &arguments, int timeoutMs, qulonglong *first, qulonglong *second)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(timeoutMs) || child.exitCode() != 0)
        return false;
    // The first line: every benchmark prints the load average as it ends,
    // the child too.
    const QList<QByteArray> numbers = child.readAllStandardOutput().split('\n').value(0).trimmed().split(' ');
    if (numbers.size() != 2)
        return false;
    *first = numbers.at(0).toULongLong();
    *second = numbers.at(1).toULongLong();
    return true;
}
