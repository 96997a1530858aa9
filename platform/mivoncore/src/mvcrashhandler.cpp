/*
 * Turns a fatal signal into a small text file, then lets the signal end the process as usual. The
 * work is split in time: install() and setDumpFolder() fill one static state while the process is
 * still healthy, and the handler only reads it, building path and text in stack buffers. The two
 * calls may come in either order, but as long as no folder is stored a crash leaves no file.
 */
#include "mvcrashhandler.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t AltStackSize = 256 * 1024;
constexpr int MaxFrames = 64;

// Everything the handler reads is laid out before a crash: it must not
// allocate, lock or call into Qt.
struct CrashState
{
    bool installed = false;
    char folder[4096] = {};
    char tag[256] = {};
    alignas(16) char altStack[AltStackSize];
};

// install() calls this before it registers the handler, so any first-use setup of the static is
// over by the time a crash reads it.
CrashState &crashState()
{
    static CrashState state;
    return state;
}

// Small writers for the handler: no stdio, no allocation.
class DumpWriter
{
public:
    explicit DumpWriter(int fd)
        : m_fd(fd)
    {
    }
    DumpWriter &text(const char *s)
    {
        size_t left = strlen(s);
        while (left > 0) {
            const ssize_t n = write(m_fd, s, left);
            if (n <= 0 && errno != EINTR)
                break;
            if (n > 0) {
                s += n;
                left -= size_t(n);
            }
        }
        return *this;
    }
    // Digits are filled in from the end of the buffer, so nothing has to be reversed: 255 in base
    // 16 puts 'f' at index 30, then at 29, and prints from there. The do-while makes 0 print as
    // "0". The digit table limits `base` to 16.
    DumpWriter &number(unsigned long long value, unsigned base = 10)
    {
        char digits[32];
        int i = sizeof digits - 1;
        digits[i] = '\0';
        do {
            digits[--i] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value && i > 0);
        return text(digits + i);
    }

private:
    int m_fd;
};

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "?";
    }
}

// "<folder>/<tag>-<seconds>-<pid>.dmp" into `path`, without snprintf.
void dumpPath(char *path, size_t size, const CrashState &state)
{
    char number[32];
    // Leaves out a piece whole when it does not fit. With the caller's 4096 + 256 + 64 = 4416
    // bytes that does not happen: folder 4095, tag 255, two numbers of at most 20 digits and 7
    // fixed characters make 4397.
    const auto append = [&](const char *s) {
        const size_t used = strlen(path);
        if (used + strlen(s) < size)
            memcpy(path + used, s, strlen(s) + 1);
    };
    // The result points into the shared `number` buffer, so it must be appended before the next
    // call overwrites it.
    const auto decimal = [&](unsigned long long value) {
        int i = sizeof number - 1;
        number[i] = '\0';
        do {
            number[--i] = char('0' + value % 10);
            value /= 10;
        } while (value && i > 0);
        return number + i;
    };
    path[0] = '\0';
    append(state.folder);
    append("/");
    append(state.tag);
    append("-");
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    append(decimal((unsigned long long)now.tv_sec));
    append("-");
    append(decimal((unsigned long long)getpid()));
    append(".dmp");
}

void writeDump(int sig, const siginfo_t *info)
{
    const CrashState &state = crashState();
    if (!state.folder[0])
        return;
    mkdir(state.folder, 0700);
    char path[sizeof state.folder + sizeof state.tag + 64];
    dumpPath(path, sizeof path, state);
    // O_EXCL makes an existing file or symbolic link of this name fail the open: an earlier dump
    // is kept and none is written.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    DumpWriter out(fd);
    out.text("crash dump of ").text(state.tag).text("\nsignal: ").number((unsigned)sig).text(" (");
    out.text(signalName(sig)).text(")\ncode: ").number((unsigned)info->si_code);
    // Only a signal sent by a process carries a sender; for a real fault si_pid has no meaning.
    if (info->si_code == SI_USER || info->si_code == SI_TKILL)
        out.text(" (sent by process ").number((unsigned long long)info->si_pid).text(")");
    out.text("\naddress: 0x").number((unsigned long long)(uintptr_t)info->si_addr, 16);
    out.text("\nprocess: ").number((unsigned long long)getpid()).text("\nbacktrace:\n");
    void *frames[MaxFrames];
    const int count = backtrace(frames, MaxFrames);
    // Writes straight to the descriptor, where backtrace_symbols() would allocate its result.
    backtrace_symbols_fd(frames, count, fd);
    // A dump without this last line was cut short while it was being written.
    out.text("end\n");
    close(fd);
}

void onFatalSignal(int sig, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    writeDump(sig, info);
    // SA_RESETHAND restored the default already; a fault returns to the
    // faulting instruction and strikes again, a sent signal needs raising.
    signal(sig, SIG_DFL);
    // The signal is blocked while its own handler runs, so this only leaves it pending. It
    // strikes, with the default action, once the handler returns, which is why the line below is
    // still reached.
    raise(sig);
    errno = savedErrno;
}

// Cuts a value that is too long and always ends it with a NUL: a tag of 300 bytes keeps its first
// 255. `size` must be at least 1.
void copyInto(char *target, size_t size, const QByteArray &value)
{
    const size_t n = qMin(size - 1, size_t(value.size()));
    memcpy(target, value.constData(), n);
    target[n] = '\0';
}

} // namespace

void MvCrashHandler::install()
{
    CrashState &state = crashState();
    if (state.installed)
        return;
    state.installed = true;
    // backtrace() loads its unwinder on first use; not inside the handler.
    void *warmUp[2];
    backtrace(warmUp, 2);
    stack_t stack {};
    stack.ss_sp = state.altStack;
    stack.ss_size = sizeof state.altStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action
    {
    };
    action.sa_sigaction = onFatalSignal;
    // SA_ONSTACK moves the handler to altStack, since an overflowed stack has no room for it.
    // SA_RESETHAND keeps a second fault of the same signal from entering the handler again.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : FatalSignals)
        sigaction(sig, &action, nullptr);
}

void MvCrashHandler::setDumpFolder(const QString &folder, const QString &tag)
{
    CrashState &state = crashState();
    // Written before any crash of this thread can read it; a half-written
    // name in a crash of another thread at that moment only misplaces a dump.
    copyInto(state.tag, sizeof state.tag, QFile::encodeName(tag));
    // The folder goes last because writeDump() takes a non-empty one as its go-ahead; on the first
    // call a crash between the two copies writes nothing.
    copyInto(state.folder, sizeof state.folder, QFile::encodeName(folder));
}

QString MvCrashHandler::dumpFolder()
{
    return QFile::decodeName(crashState().folder);
}
