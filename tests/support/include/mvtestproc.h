#pragma once

// What a test reads about the processes of a run, from /proc.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QStringList>

namespace mvtest {

inline QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QList<QByteArray> nulSeparated(QByteArray data)
{
    if (data.endsWith('\0'))
        data.chop(1);
    return data.isEmpty() ? QList<QByteArray>() : data.split('\0');
}

// Running: present and not a zombie.
inline bool isRunning(qint64 pid)
{
    const QByteArray stat = procFile(pid, "stat");
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) != "Z";
}

inline QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || !isRunning(pid))
            continue;
        for (const QByteArray &line : procFile(pid, "status").split('\n')) {
            if (line.startsWith("PPid:") && line.mid(5).trimmed().toLongLong() == parent)
                children << pid;
        }
    }
    return children;
}

// argv, argv[0] included.
inline QStringList commandLine(qint64 pid)
{
    QStringList result;
    for (const QByteArray &part : nulSeparated(procFile(pid, "cmdline")))
        result << QString::fromUtf8(part);
    return result;
}

inline QMap<QString, QString> environment(qint64 pid)
{
    QMap<QString, QString> result;
    for (const QByteArray &entry : nulSeparated(procFile(pid, "environ"))) {
        const int equals = entry.indexOf('=');
        if (equals > 0)
            result.insert(QString::fromUtf8(entry.left(equals)), QString::fromUtf8(entry.mid(equals + 1)));
    }
    return result;
}

inline QString routeOf(qint64 pid)
{
    return environment(pid).value(QStringLiteral("HX_SCHEDULER_ROUTE"));
}

// The guardian of the run whose core is `core`: its child marked as such,
// or, where the core made it as a copy of itself, its child that shows the
// core's own program and environment (any other process of the program
// that the core starts carries a marker in its environment).
inline qint64 guardianOf(qint64 core)
{
    const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(core)).symLinkTarget();
    const QByteArray variables = procFile(core, "environ");
    for (qint64 child : childrenOf(core)) {
        if (routeOf(child) == QLatin1String("@guardian"))
            return child;
        if (!program.isEmpty() && !variables.isEmpty()
            && QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).symLinkTarget() == program
            && procFile(child, "environ") == variables)
            return child;
    }
    return 0;
}

// The running processes of `route` that the guardian started.
inline QList<qint64> routeProcesses(qint64 guardian, const QString &route)
{
    QList<qint64> result;
    for (qint64 child : childrenOf(guardian)) {
        if (routeOf(child) == route)
            result << child;
    }
    return result;
}

} // namespace mvtest
