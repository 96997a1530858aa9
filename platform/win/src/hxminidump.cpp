/*
 * Turns a fatal signal into one call of a registered filter, then lets the signal end the process.
 * SetUnhandledExceptionFilter() does beforehand what a handler must not: it reads the UTC offset,
 * makes backtrace() load its unwinder and sets up the alternate stack. In a crash, crashHandler()
 * describes the signal in a record and passes it to the filter, which can use the formatting
 * helpers and writeDump() on buffers that need no allocation. Handler and normal code share the
 * filter, a once-only flag and the offset, all atomics.
 */
#include "hxminidump.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter {nullptr};
// Set by the first crash that finds a filter and not cleared again, so the filter runs once in the
// life of the process.
std::atomic_flag g_inFilter = ATOMIC_FLAG_INIT;
std::atomic<long> g_utcOffsetSeconds {0};

uint32_t exceptionCode(int sig, int code)
{
    switch (sig) {
    case SIGSEGV:
        return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
        return EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
        return EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        if (code == FPE_INTDIV)
            return EXCEPTION_INT_DIVIDE_BY_ZERO;
        if (code == FPE_INTOVF)
            return EXCEPTION_INT_OVERFLOW;
        // Floating-point division by zero, overflow and the other causes share this code.
        return EXCEPTION_FLT_INVALID_OPERATION;
    default:
        return STATUS_FATAL_APP_EXIT;
    }
}

void fillRecord(EXCEPTION_RECORD &record, int sig, const siginfo_t *info)
{
    std::memset(&record, 0, sizeof record);
    record.Signal = sig;
    record.ExceptionCode = exceptionCode(sig, info ? info->si_code : 0);
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    const bool fault = sig == SIGSEGV || sig == SIGBUS;
    // For an abort, the same bytes of siginfo_t hold the sender's ids, not an address.
    record.ExceptionAddress = info && sig != SIGABRT ? info->si_addr : nullptr;
    if (fault) {
        // As an access violation: the kind of access (unknown here: 0) and
        // the address touched.
        record.NumberParameters = 2;
        record.ExceptionInformation[1] = reinterpret_cast<uintptr_t>(record.ExceptionAddress);
    }
}

void resetAndRaise(int sig)
{
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // The default action has to be in place before raise(), or the signal would lead back into
    // crashHandler().
    sigaction(sig, &dfl, nullptr);
    // Pending until the handler returns (the signal is blocked meanwhile);
    // a fault also repeats itself when the instruction runs again.
    raise(sig);
}

void crashHandler(int sig, siginfo_t *info, void *context)
{
    const int savedErrno = errno;
    const LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load();
    // The filter is tested first, so a crash without one does not use up the flag.
    if (filter && !g_inFilter.test_and_set()) {
        // Record and pointers live on the handler's stack: they are valid only during the call of
        // the filter.
        EXCEPTION_RECORD record;
        fillRecord(record, sig, info);
        EXCEPTION_POINTERS pointers {&record, context};
        filter(&pointers);
    }
    errno = savedErrno;
    resetAndRaise(sig);
}

// A stack overflow leaves no room on the normal stack, so the handler needs memory of its own.
void installAlternateStack()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Big enough for the filter and backtrace(); static, since a handler may
    // run until the very end of the process.
    alignas(16) static char memory[64 * 1024];
    stack_t stack;
    stack.ss_sp = memory;
    stack.ss_size = sizeof memory;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);
}

void installHandlers(bool on)
{
    for (int sig : kSignals) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        // The signal being handled is blocked anyway; a different fatal one can still arrive while
        // the filter runs, and g_inFilter sends it straight on.
        sigemptyset(&action.sa_mask);
        if (on) {
            action.sa_sigaction = crashHandler;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        } else {
            // Switching off sets the system's default, not a handler that was there earlier.
            action.sa_handler = SIG_DFL;
        }
        sigaction(sig, &action, nullptr);
    }
}

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian).
void civilFromDays(long z, int &y, int &m, int &d)
{
    // Counts from 0000-03-01 instead: with years starting in March the leap day comes last. Day 0
    // becomes 719468, which is era 4, year 369 of it, day 306, month index 10, and so 1970-01-01.
    z += 719468;
    // Division truncates towards zero, so negative days are shifted to round down.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a March-based year and belong to the next calendar year.
    y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// Expects a value of 0 or more. Digits are collected from the last to the first and copied out in
// reverse, so 7 with width 2 gives "07". A short buffer keeps the leading digits; no terminating
// zero is written.
size_t putNumber(char *buf, size_t size, long value, int width)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 20);
    while (n < width && n < 20)
        digits[n++] = '0';
    size_t written = 0;
    while (n > 0 && written < size)
        buf[written++] = digits[--n];
    return written;
}

size_t putChar(char *buf, size_t size, char c)
{
    if (size == 0)
        return 0;
    *buf = c;
    return 1;
}

} // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    HxMiniDump::prepareClock();
    // backtrace() loads its unwinder on first use; do that now, not in the
    // handler.
    void *frames[4];
    backtrace(frames, 4);
    installAlternateStack();
    // The filter is stored before the handlers go in, so a crash right after finds it.
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = g_filter.exchange(filter);
    installHandlers(filter != nullptr);
    return previous;
}

namespace HxMiniDump {

void prepareClock()
{
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    g_utcOffsetSeconds = local.tm_gmtoff;
}

Stamp localNow()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // localtime_r() may take a lock, so the handler adds the prepared offset itself.
    const long long local = (long long)ts.tv_sec + g_utcOffsetSeconds.load();
    long days = long(local / 86400);
    long secs = long(local % 86400);
    // Before 1970 the remainder is negative: -1 becomes second 86399 of day -1.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    Stamp s;
    civilFromDays(days, s.year, s.month, s.day);
    s.hour = int(secs / 3600);
    s.minute = int(secs / 60 % 60);
    s.second = int(secs % 60);
    s.msec = int(ts.tv_nsec / 1000000);
    return s;
}

// Writes no prefix, leading zeros or terminating zero; 0 gives "0", and 16 digits hold any 64-bit
// value.
size_t formatHex(char *buf, size_t size, uint64_t value)
{
    char digits[16];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value);
    size_t written = 0;
    while (n > 0 && written < size)
        buf[written++] = digits[--n];
    return written;
}

// "yyyy-MM-dd hh:mm:ss.zzz" for a log line, "yyyy_MM_dd_hh_mm_ss" for a dump name.
size_t formatStamp(char *buf, size_t size, const Stamp &s, bool forFileName)
{
    const char dateSep = forFileName ? '_' : '-';
    const char midSep = forFileName ? '_' : ' ';
    const char timeSep = forFileName ? '_' : ':';
    // Each helper writes at most the room it is given, so size - n cannot wrap, and a full buffer
    // just cuts the text short.
    size_t n = putNumber(buf, size, s.year, 4);
    n += putChar(buf + n, size - n, dateSep);
    n += putNumber(buf + n, size - n, s.month, 2);
    n += putChar(buf + n, size - n, dateSep);
    n += putNumber(buf + n, size - n, s.day, 2);
    n += putChar(buf + n, size - n, midSep);
    n += putNumber(buf + n, size - n, s.hour, 2);
    n += putChar(buf + n, size - n, timeSep);
    n += putNumber(buf + n, size - n, s.minute, 2);
    n += putChar(buf + n, size - n, timeSep);
    n += putNumber(buf + n, size - n, s.second, 2);
    if (!forFileName) {
        n += putChar(buf + n, size - n, '.');
        n += putNumber(buf + n, size - n, s.msec, 3);
    }
    return n;
}

void writeAll(int fd, const char *data, size_t length)
{
    // A negative descriptor writes nothing, so the result of a failed open can be passed in.
    while (fd >= 0 && length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        length -= size_t(n);
    }
}

void writeDump(int fd, const EXCEPTION_POINTERS *info)
{
    const EXCEPTION_RECORD *record = info ? info->ExceptionRecord : nullptr;
    char line[128];
    size_t n = 0;
    const auto text = [&](const char *part) {
        while (*part && n < sizeof line)
            line[n++] = *part++;
    };
    text("minidump\nsignal ");
    n += putNumber(line + n, sizeof line - n, record ? record->Signal : 0, 1);
    text("\ncode 0x");
    n += formatHex(line + n, sizeof line - n, record ? record->ExceptionCode : 0);
    text("\naddress 0x");
    n += formatHex(line + n, sizeof line - n, record ? uintptr_t(record->ExceptionAddress) : 0);
    text("\nbacktrace\n");
    // Written before the stack is walked, so these lines survive if the walk crashes too.
    writeAll(fd, line, n);

    void *frames[64];
    const int depth = backtrace(frames, 64);
    // Writes straight to the descriptor, whereas backtrace_symbols() would allocate its result.
    backtrace_symbols_fd(frames, depth, fd);
}

} // namespace HxMiniDump
