#pragma once

#include <QString>
#include <QtGlobal>

struct EXCEPTION_POINTERS;

// One UTF-8 log file per run, every Qt message mirrored to the console and to
// it, and a small dump when the process dies of a fatal signal.
//
// The installer, the uninstaller and the offline player all link this one
// static library; the variants differ only through the two hooks below, which
// must be set before initLogFile().
//
// Start-up order: application object, installCrashDumpFilter(),
// initLogFile(module), then everything else.

// Creates "<data>/<module>/logs/<start time>.utf8.log" and installs
// logMessageHandler; on failure warns twice and keeps Qt's handler.
void initLogFile(const QString &module);

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Runs inside the signal handler (see hxminidump.h): writes the four
// "errCode: " lines to the open log file with write(2) and the dump file
// "<data>/yyyy_MM_dd_hh_mm_ss.dmp"; takes no lock, so a crash inside a log
// call does not hang it.
long crashDumpFilter(EXCEPTION_POINTERS *info);

namespace HxLogFile {

// Takes the data folder and the clock while it is safe to do so, then
// installs crashDumpFilter as the unhandled-exception filter.
void installCrashDumpFilter();

// The uninstaller's variant: the name of the file inside the log folder, from
// the start time ("yyyy-MM-dd hh_mm_ss.zzz"). Default: "<stamp>.utf8.log".
using FileNameHook = QString (*)(const QString &startStamp);
void setFileNameHook(FileNameHook hook);

// The player's variant: what the file line carries in place of the message
// (the console keeps the plain one). Runs under the log lock.
using FileTextHook = QString (*)(const QString &message);
void setFileTextHook(FileTextHook hook);

// The file of this run; empty before a successful initLogFile().
QString logFilePath();

} // namespace HxLogFile
