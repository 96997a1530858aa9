/*
 * Tests the crash handling with real crashes. A forked child installs a filter, crashes by the
 * wanted signal and reports through a pipe; the parent reads the report to its end and then checks
 * both the text and the way the child died. A separate test compares the time stamps with Qt's own
 * clock and formats.
 */
#include "hxminidump.h"

#include <QDateTime>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Set in the child before it crashes, because the filter receives nothing but the exception.
int g_pipe = -1;

long recordingFilter(EXCEPTION_POINTERS *info)
{
    // The process is crashing when this runs, so the text is built on the stack and written
    // directly, without the heap or stdio.
    char buf[32];
    const size_t n = HxMiniDump::formatHex(buf, sizeof buf, info->ExceptionRecord->ExceptionCode);
    HxMiniDump::writeAll(g_pipe, buf, n);
    HxMiniDump::writeAll(g_pipe, "\n", 1);
    HxMiniDump::writeDump(g_pipe, info);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Being volatile, both operands are read at run time, so the compiler cannot work out the division
// beforehand.
volatile int g_zero = 0;
volatile int g_seven = 7;

// The crashes are meant: the sanitizers must not stop them before the signal.
[[noreturn]] __attribute__((no_sanitize("undefined"))) void crash(int sig)
{
    switch (sig) {
    case SIGSEGV:
        *static_cast<volatile int *>(nullptr) = 1;
        break;
    case SIGFPE:
        g_zero = g_seven / g_zero;
        break;
    case SIGILL:
        __builtin_trap();
    case SIGABRT:
        abort();
    case SIGBUS: {
        // A page of a mapping past the end of its (empty) file.
        FILE *file = tmpfile();
        // The mapping itself succeeds, but no file data lies behind the page, so the read below
        // raises SIGBUS.
        void *page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(file), 0);
        g_zero = *static_cast<volatile int *>(page);
        break;
    }
    default:
        raise(sig);
    }
    // Reached only if the signal did not kill the child; the normal exit then fails the parent's
    // WIFSIGNALED check.
    _exit(0);
}

} // namespace

class TestHxMiniDump : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stampsMatchQt();
    void filterRunsThenSignalKills_data();
    void filterRunsThenSignalKills();
};

void TestHxMiniDump::stampsMatchQt()
{
    HxMiniDump::prepareClock();
    const QDateTime before = QDateTime::currentDateTime();
    const HxMiniDump::Stamp stamp = HxMiniDump::localNow();
    char line[64];
    char name[64];
    const QString lineText
        = QString::fromLatin1(line, int(HxMiniDump::formatStamp(line, sizeof line, stamp, false)));
    const QString nameText
        = QString::fromLatin1(name, int(HxMiniDump::formatStamp(name, sizeof name, stamp, true)));
    const QDateTime parsed = QDateTime::fromString(lineText, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    QVERIFY2(parsed.isValid(), qPrintable(lineText));
    // The stamp is taken shortly after the Qt time, so a wrong time zone or a swapped field would
    // show as a larger gap.
    QVERIFY(qAbs(parsed.msecsTo(before)) < 1000);
    QCOMPARE(nameText, parsed.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")));
    char small[3];
    // A buffer that is too small cuts the text: three bytes of room give a result of three.
    QCOMPARE(HxMiniDump::formatStamp(small, sizeof small, stamp, false), size_t(3));
    // Eight digits, with neither a prefix nor a terminator counted.
    QCOMPARE(HxMiniDump::formatHex(line, sizeof line, 0xc0000005u), size_t(8));
}

void TestHxMiniDump::filterRunsThenSignalKills_data()
{
    QTest::addColumn<int>("sig");
    QTest::addColumn<QString>("code");
    QTest::newRow("SIGSEGV") << SIGSEGV << "c0000005";
    QTest::newRow("SIGBUS") << SIGBUS << "c0000006";
    QTest::newRow("SIGFPE") << SIGFPE << "c0000094";
    QTest::newRow("SIGILL") << SIGILL << "c000001d";
    QTest::newRow("SIGABRT") << SIGABRT << "40000015";
}

void TestHxMiniDump::filterRunsThenSignalKills()
{
    QFETCH(int, sig);
    QFETCH(QString, code);
    int fds[2];
    QCOMPARE(pipe(fds), 0);
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        close(fds[0]);
        g_pipe = fds[1];
        // The crashes are deliberate and should leave no core files behind.
        const struct rlimit noCore
        {
            0, 0
        };
        setrlimit(RLIMIT_CORE, &noCore);
        SetUnhandledExceptionFilter(recordingFilter);
        crash(sig);
    }
    // The parent must give up its own writing end, or the read below would never see the end of
    // the data once the child is dead.
    close(fds[1]);
    QByteArray out;
    char buf[4096];
    ssize_t n;
    // Reading to the end before waiting keeps the child from blocking on a full pipe.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, int(n));
    close(fds[0]);
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));
    // The filter must not swallow the crash: the child still has to die by the original signal.
    QCOMPARE(WTERMSIG(status), sig);
    // The filter's own line with the code comes first, then the start of the dump.
    QVERIFY2(out.startsWith(code.toLatin1() + "\nminidump\nsignal " + QByteArray::number(sig)),
             out.constData());
    // backtrace_symbols_fd names the program's frames.
    QVERIFY2(out.contains("backtrace\n") && out.count('\n') > 6, out.constData());
}

QTEST_GUILESS_MAIN(TestHxMiniDump)
#include "tst_hxminidump.moc"
