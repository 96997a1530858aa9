#pragma once

#include "mivoncore_export.h"

#include <QString>

// What a process of the program leaves behind when it crashes: a small text
// dump (signal, its code and address, the process id, a backtrace of the
// crashing thread as addresses and symbol names) in the dump folder, named
// "<tag>-<seconds since 1970>-<pid>.dmp". It holds no memory contents, so
// the tokens and passwords a process keeps never reach a file. After
// writing, the handler restores the default action and raises the signal
// again, so the process still ends by it (and dumps core where the system
// does).
//
// The handler runs on an alternate signal stack, so a stack overflow in the
// thread that installed it is caught as well, and only makes
// async-signal-safe calls. Fatal signals: SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT. MvScheduler::initialize() installs it in every process of a run;
// the dump folder follows once the process knows its data folder
// (MvStandardPaths::dataPath("crashes")); a crash before that writes no dump.
class MIVONCORE_EXPORT MvCrashHandler
{
public:
    // Idempotent.
    static void install();
    // The folder is created when the first dump is written.
    static void setDumpFolder(const QString &folder, const QString &tag);
    static QString dumpFolder();

    MvCrashHandler() = delete;
};
