/*
 * Finds the calling user's processes through /proc and ends given ones by signal. A snapshot pairs
 * a pid with the path behind its exe link; the folder filter builds on that snapshot, and the name
 * comparison takes such a path. Termination works on bare pids: SIGTERM first, SIGKILL for those
 * left after the grace time, with the same ended test deciding both the waiting and the result.
 */
#include "hxprocesslist.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcProcessList, "Hx.ProcessList")

namespace {

QString withoutExeSuffix(QString name)
{
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString executableOf(const QString &procEntry)
{
    // A link that cannot be read yields an empty path, so callers must expect processes without
    // one.
    QString target = QFile::symLinkTarget(procEntry + QStringLiteral("/exe"));
    // The kernel marks a program whose file was removed while it runs.
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target;
}

// The state letter of /proc/<pid>/stat, after the name in parentheses
// (which may itself hold blanks and parentheses).
char stateOf(qint64 pid)
{
    // Returns 0 when the file is gone or too short, which hasEnded takes as the end of the
    // process.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Searching from the back copes with a name such as "a) b": in "7 (a) b) S 1" the last ')' is
    // the right one, and the state stands two places after it.
    const int close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text.at(close + 2) : 0;
}

} // namespace

namespace HxProcessList {

QList<Process> currentUserProcesses()
{
    QList<Process> processes;
    const uid_t me = getuid();
    const qint64 self = getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == self)
            continue;
        const QByteArray path = QFile::encodeName(QStringLiteral("/proc/") + entry);
        struct stat info;
        // A process may vanish between the listing and this call; it is then skipped like one of
        // another user.
        if (::stat(path.constData(), &info) != 0 || info.st_uid != me)
            continue;
        processes.append({pid, executableOf(QStringLiteral("/proc/") + entry)});
    }
    return processes;
}

QList<Process> runningFrom(const QString &folder)
{
    QList<Process> inside;
    const QString canonical = QDir(folder).canonicalPath();
    // A missing folder has no canonical path, and "/" would match every program, so both give an
    // empty list.
    if (canonical.isEmpty() || canonical == QLatin1String("/"))
        return inside;
    for (const Process &process : currentUserProcesses()) {
        // A program whose file was removed still names its old place.
        const QString place = QFileInfo(QFileInfo(process.executable).absolutePath()).canonicalFilePath();
        const QString where = place.isEmpty() ? QFileInfo(process.executable).absolutePath() : place;
        // The added slash keeps "/opt/app2" from counting as inside "/opt/app".
        if (!process.executable.isEmpty()
            && (where == canonical || where.startsWith(canonical + QLatin1Char('/'))))
            inside.append(process);
    }
    return inside;
}

bool sameExecutableName(const QString &executable, const QString &name)
{
    if (executable.isEmpty() || name.isEmpty())
        return false;
    return withoutExeSuffix(QFileInfo(executable).fileName())
               .compare(withoutExeSuffix(name), Qt::CaseInsensitive)
        == 0;
}

bool hasEnded(qint64 pid)
{
    // Only ESRCH proves the pid gone; a refusal such as EPERM means that it still exists.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    // A zombie still answers signal 0, so its state letter has to be read as well.
    const char state = stateOf(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

QList<bool> terminate(const QList<qint64> &pids, int graceMs)
{
    for (const qint64 pid : pids) {
        if (::kill(pid_t(pid), SIGTERM) != 0)
            qCDebug(lcProcessList) << "SIGTERM to" << pid << "failed:" << strerror(errno);
    }
    const auto allEnded = [&pids] {
        return std::all_of(pids.cbegin(), pids.cend(), [](qint64 pid) { return hasEnded(pid); });
    };
    QElapsedTimer clock;
    clock.start();
    // Stops early once all have ended; a single stubborn process makes the whole call last the
    // full grace time.
    while (!allEnded() && clock.elapsed() < graceMs)
        QThread::msleep(10);
    for (const qint64 pid : pids) {
        if (!hasEnded(pid)) {
            qCDebug(lcProcessList) << pid << "outlived SIGTERM; sending SIGKILL";
            ::kill(pid_t(pid), SIGKILL);
        }
    }
    // SIGKILL is not refused, but the kernel takes a moment to tear down.
    clock.restart();
    while (!allEnded() && clock.elapsed() < 1000)
        QThread::msleep(5);
    QList<bool> ended;
    // One answer per pid, in the order of the input.
    for (const qint64 pid : pids)
        ended.append(hasEnded(pid));
    return ended;
}

} // namespace HxProcessList
