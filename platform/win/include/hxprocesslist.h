#pragma once

#include <QList>
#include <QString>

// The process snapshot and termination the uninstaller asks the system for.
//
// Only the current user's processes are listed (the owner of /proc/<pid>),
// each with the executable it runs (/proc/<pid>/exe). Executable names are
// compared as on the system the callers were written for: without regard to
// case and without a trailing ".exe".
namespace HxProcessList {

struct Process
{
    qint64 pid = 0;
    QString executable; // absolute path; empty when the link cannot be read
};

// Every process of the real user id of this process, this one excluded.
QList<Process> currentUserProcesses();

// Those of them whose program lies inside `folder` (compared in canonical
// form, so a link to the folder finds them too), whatever its name: every
// program of one installation.
QList<Process> runningFrom(const QString &folder);

// "MivonStudyDesk" matches ".../mivonstudydesk.exe" and ".../MivonStudyDesk".
bool sameExecutableName(const QString &executable, const QString &name);

// SIGTERM to each pid, up to graceMs for all of them to end, then SIGKILL to
// those still there. Answers, in the order given, whether each has ended
// (a zombie counts as ended: it no longer runs).
QList<bool> terminate(const QList<qint64> &pids, int graceMs);

bool hasEnded(qint64 pid);

} // namespace HxProcessList
