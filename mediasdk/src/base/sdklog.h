#ifndef SDKLOG_H
#define SDKLOG_H

#include "mediasdk.h"

#include <string>

// The SDK's one log writer. Lines go to the caller's log callback when one
// is set, otherwise to the daily file that "log.conf" in the working folder
// configures:
//     path=<folder>
//     level=<INF|DEBUGG|ERRORR|NONE>
// Without "log.conf" level-1 lines go to "<working folder>/<date>.log".
//
// The SDK logs steps at level 1 ("CClass::Operation", then the same with
// " Succeed") and failures at level 4.

struct CLogSettings
{
    std::string path; // the file "<folder>/<date>.log"
    unsigned char mask = 1; // a line of level L is written when (mask & L) == L
};

// Reads "log.conf" from the working folder (again for every line written
// to the file, so a change applies to the next line).
CLogSettings GetLogSet();

// printf-style; 0 when the line was written or handed to the callback.
int WriteLog(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

void SetLogCallback(HX_CALLBACK_LOG callback, void *user);
void CloseLogFile();

#endif // SDKLOG_H
