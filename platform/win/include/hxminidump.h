#pragma once

#include <QByteArray>

#include <cstdint>

// Unhandled-exception filters and minidumps, as the callers know them.
//
// Here an "unhandled exception" is one of the fatal signals SIGSEGV, SIGBUS,
// SIGFPE, SIGILL and SIGABRT. SetUnhandledExceptionFilter() installs one
// handler for them on an alternate stack; the handler fills an
// EXCEPTION_RECORD, calls the filter once (a second crash while the filter
// runs goes straight on), then restores the default action and raises the
// signal again, so the process still dies of it (and a parent sees which).
//
// Everything the filter does runs inside a signal handler: it must keep to
// async-signal-safe calls (no locks, no allocation, no Qt). The helpers in
// HxMiniDump are: each takes only what was prepared beforehand.

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_NONCONTINUABLE 0x1u

#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define STATUS_FATAL_APP_EXIT 0x40000015u

struct EXCEPTION_RECORD
{
    uint32_t ExceptionCode;
    uint32_t ExceptionFlags;
    void *ExceptionAddress;
    uint32_t NumberParameters;
    uintptr_t ExceptionInformation[2];
    int Signal; // ours: the signal behind the code
};

struct EXCEPTION_POINTERS
{
    EXCEPTION_RECORD *ExceptionRecord;
    void *ContextRecord; // the ucontext_t of the handler
};

using LPTOP_LEVEL_EXCEPTION_FILTER = long (*)(EXCEPTION_POINTERS *info);

// Returns the filter installed before (null the first time). A null filter
// removes the handlers again.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

namespace HxMiniDump {

// Broken-down local time of now, from a UTC offset taken by prepareClock()
// (async-signal-safe; a change of daylight saving time during the run is not
// followed).
struct Stamp
{
    int year, month, day, hour, minute, second, msec;
};
void prepareClock();
Stamp localNow();

// Small formatting helpers into a caller's buffer; they return the length
// written and never write more than `size` bytes.
size_t formatHex(char *buf, size_t size, uint64_t value);
size_t formatStamp(char *buf, size_t size, const Stamp &stamp, bool forFileName);

// write(2) of the whole buffer, retried on EINTR and short writes.
void writeAll(int fd, const char *data, size_t length);

// The dump: what the signal was, where, and the backtrace of the crashing
// thread (backtrace_symbols_fd), into an open descriptor.
void writeDump(int fd, const EXCEPTION_POINTERS *info);

} // namespace HxMiniDump
