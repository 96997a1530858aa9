#pragma once

#include "mivoncore_export.h"

#include <QString>

// The log of one process: every Qt message (qDebug to qFatal, all
// categories that are enabled) goes as one line into a file of its own in
// MvStandardPaths::dataPath("logs"), and on to stderr as well:
//
//     yyyy-MM-dd hh:mm:ss.zzz LVL category message
//
// LVL is DBG, INF, WRN, CRT or FTL. The file is named
// "<tag>-<yyyyMMdd-hhmmss>-<pid>.utf8.log" and written in UTF-8, one flush
// per line, so a crash loses nothing that was logged. MvScheduler installs
// it for each route process; messages of any thread may arrive.
class MIVONCORE_EXPORT MvLogWriter
{
public:
    // Opens the file and installs the message handler; false (and logging
    // to stderr only) when the file cannot be created. A second call does
    // nothing and returns what the first returned.
    static bool install(const QString &tag);
    // The file in use, empty when none.
    static QString fileName();

    MvLogWriter() = delete;
};
