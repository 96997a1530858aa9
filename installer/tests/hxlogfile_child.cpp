// Runs the log module the way a program of ours does, then does what the
// first argument asks: log a few lines, log from many threads, or die.
#include "hxlogfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/resource.h>
#include <vector>

namespace {

// Volatile, so that the compiler cannot work out the division in die() beforehand and it really
// happens at run time.
volatile int g_zero = 0;
volatile int g_seven = 7;

// The crashes are meant: the sanitizers must not stop them before the signal.
__attribute__((no_sanitize("undefined"))) QString crashingText(const QString &message)
{
    // Only this exact message crashes; others pass through unchanged, so lines logged before it
    // are still written.
    if (message == QLatin1String("crash here"))
        *static_cast<volatile int *>(nullptr) = 1;
    return message;
}

// The uninstaller's and the player's variants, as they would set them.
QString uuidFileName(const QString &stamp)
{
    // QUuid's text keeps its braces, so the name reads stamp.{...}.utf8.log.
    return stamp + QLatin1Char('.') + QUuid::createUuid().toString() + QStringLiteral(".utf8.log");
}

QString reversedText(const QString &message)
{
    QString reversed;
    for (auto it = message.crbegin(); it != message.crend(); ++it)
        reversed.append(*it);
    return reversed;
}

__attribute__((no_sanitize("undefined"))) void die(const QByteArray &how)
{
    if (how == "segv") {
        *static_cast<volatile int *>(nullptr) = 1;
    } else if (how == "bus") {
        // The temporary file is empty: mapping 4096 bytes of it works, but no file data lies
        // behind the page, so reading it raises SIGBUS.
        FILE *file = tmpfile();
        void *page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(file), 0);
        g_zero = *static_cast<volatile int *>(page);
    } else if (how == "fpe") {
        // 7 / 0 in integers, which raises SIGFPE on x86.
        g_zero = g_seven / g_zero;
    } else if (how == "ill") {
        __builtin_trap();
    } else if (how == "abrt") {
        abort();
    } else if (how == "inlog") {
        // Moves the crash into the text hook: "before" passes through it, the next message kills
        // the process while it is being logged.
        HxLogFile::setFileTextHook(crashingText);
        qDebug() << "before";
        qDebug().noquote() << "crash here";
    }
}

void logThreads(int threads, int lines)
{
    std::vector<QThread *> workers;
    for (int t = 0; t < threads; ++t) {
        workers.push_back(QThread::create([t, lines] {
            // Thread and line number stand in each message, so a lost or torn line can be told.
            // With the 8 threads and 10000 lines asked for in main() that makes 80000 lines.
            for (int i = 0; i < lines; ++i)
                qDebug("thread %d line %d %s", t, i, "payload-payload-payload-payload");
        }));
        workers.back()->start();
    }
    for (QThread *worker : workers) {
        // A QThread must not be deleted while it still runs.
        worker->wait();
        delete worker;
    }
}

} // namespace

int main(int argc, char **argv)
{
    const struct rlimit noCore
    {
        0, 0
    };
    // The crashes are wanted, so no core files are left behind for them.
    setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("lines");
    HxLogFile::installCrashDumpFilter();
    if (mode == "variants") {
        // Set before initLogFile(), so that both hooks are in place when the log is set up.
        HxLogFile::setFileNameHook(uuidFileName);
        HxLogFile::setFileTextHook(reversedText);
    }
    initLogFile(QString::fromLocal8Bit(qgetenv("HX_LOG_MODULE")));
    std::printf("path=%s\n", qPrintable(HxLogFile::logFilePath()));
    // Flushed at once: a process killed by a signal loses what is still buffered, and the parent
    // would not learn the path.
    std::fflush(stdout);
    if (mode == "lines" || mode == "variants") {
        qDebug("a debug line");
        qInfo("an info line");
        qWarning("a warning line");
        qCritical("a critical line");
    } else if (mode == "threads") {
        logThreads(8, 10000);
    } else {
        // A mode that die() does not know does nothing there, and the program ends with 0.
        die(mode);
    }
    return 0;
}
