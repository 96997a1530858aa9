/*
 * Sends each Qt message to the console and to one log file, and leaves a trace when the process
 * crashes. Ordinary messages go through a QFile under g_logMutex; the crash path takes no lock and
 * writes to the same file through the bare descriptor in g_logFd. What the crash path needs is
 * therefore stored in globals beforehand, the descriptor by initLogFile() and the dump folder by
 * installCrashDumpFilter(). The hooks are atomics read at the moment of use, and the name hook has
 * no effect once the log file has been created.
 */
#include "hxlogfile.h"

#include "hxminidump.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const char kLineTimeFormat[] = "yyyy-MM-dd hh:mm:ss.zzz ";
// Becomes part of a file name, hence the underscores: 14:05:09.123 gives 14_05_09.123.
const char kFileTimeFormat[] = "yyyy-MM-dd hh_mm_ss.zzz";

QMutex g_logMutex;

// Closes the file at exit; the descriptor the crash filter writes to is
// withdrawn first.
std::atomic<int> g_logFd {-1};
// A destructor's body runs before its members are destroyed, so g_logFd is -1 by the time the
// QFile closes, and the crash path cannot write to a descriptor number that has been reused.
struct LogFileHolder
{
    std::unique_ptr<QFile> file;
    ~LogFileHolder() { g_logFd = -1; }
};
LogFileHolder g_log;

std::atomic<HxLogFile::FileNameHook> g_nameHook {nullptr};
std::atomic<HxLogFile::FileTextHook> g_textHook {nullptr};

// Prepared by installCrashDumpFilter(): "<data>/" as bytes, for open(2).
char g_dumpFolder[4096];
std::atomic<bool> g_dumpFolderReady {false};

const char *levelTag(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DBG ";
    case QtInfoMsg:
        return "INF ";
    case QtWarningMsg:
        return "WRN ";
    case QtCriticalMsg:
        return "CRT ";
    case QtFatalMsg:
        return "FTL ";
    }
    return "DBG ";
}

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString logFileName(const QString &stamp)
{
    const HxLogFile::FileNameHook hook = g_nameHook.load();
    return hook ? hook(stamp) : stamp + QStringLiteral(".utf8.log");
}

QString linePrefix(QtMsgType type, const QMessageLogContext &context)
{
    const char *category = context.category ? context.category : "default";
    return QDateTime::currentDateTime().toString(QLatin1String(kLineTimeFormat))
        + QLatin1String(levelTag(type)) + QLatin1String(category) + QLatin1String(": ");
}

// A debug line of the default category, written with write(2) to the console
// and the open log file: the Qt handler's lock may be the one held at the crash.
void writeCrashText(const char *text, size_t length)
{
    char line[200];
    size_t n = HxMiniDump::formatStamp(line, sizeof line, HxMiniDump::localNow(), false);
    const char middle[] = " DBG default: ";
    std::memcpy(line + n, middle, sizeof middle - 1);
    n += sizeof middle - 1;
    length = length < sizeof line - n - 1 ? length : sizeof line - n - 1;
    std::memcpy(line + n, text, length);
    n += length;
    line[n++] = '\n';
    HxMiniDump::writeAll(STDOUT_FILENO, line, n);
    HxMiniDump::writeAll(g_logFd.load(), line, n);
}

// As qDebug() << "errCode: " << QString::number(value, 16) would put it.
void writeCrashLine(const char *label, uint64_t value)
{
    // The labels passed here are 9 characters long, so with the blank, the quotes and the 16
    // digits of a full 64-bit value the text takes 28 bytes; a much longer label needs a larger
    // buffer.
    char text[64];
    const size_t labelLength = std::strlen(label);
    std::memcpy(text, label, labelLength);
    size_t n = labelLength;
    text[n++] = ' ';
    text[n++] = '"';
    n += HxMiniDump::formatHex(text + n, 20, value);
    text[n++] = '"';
    writeCrashText(text, n);
}

int createDumpFile()
{
    if (!g_dumpFolderReady.load())
        return -1;
    // The 32 extra bytes hold the stamp, which is given 24, and ".dmp" with its terminating null,
    // which takes 5.
    char path[sizeof g_dumpFolder + 32];
    const size_t folderLength = std::strlen(g_dumpFolder);
    std::memcpy(path, g_dumpFolder, folderLength);
    size_t n = folderLength;
    n += HxMiniDump::formatStamp(path + n, 24, HxMiniDump::localNow(), true);
    std::memcpy(path + n, ".dmp", 5);
    // Creates the file but no folder: the data folder must exist, which it does once initLogFile()
    // has made the logs folder below it.
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

} // namespace

void initLogFile(const QString &module)
{
    QMutexLocker locker(&g_logMutex);
    // A later call keeps the first file and only installs the handler again.
    if (!g_log.file) {
        const QString stamp = QDateTime::currentDateTime().toString(QLatin1String(kFileTimeFormat));
        const QString logFolder = QDir::cleanPath(QStringLiteral("%1/%2/logs").arg(dataFolder(), module));
        const QString path = QDir::cleanPath(logFolder + QLatin1Char('/') + logFileName(stamp));
        QDir().mkpath(logFolder);
        g_logFd = -1;
        g_log.file = std::make_unique<QFile>(path);
        if (!g_log.file->open(QIODevice::WriteOnly)) {
            qWarning("Failed to open the log file:");
            qWarning("    %s", path.toLocal8Bit().constData());
            return;
        }
        g_logFd = g_log.file->handle();
        qInfo("The log file is ready:");
        qInfo("    %s", path.toLocal8Bit().constData());
    }
    // Installed last: logMessageHandler takes g_logMutex, which is held here and is not recursive,
    // so the messages above would deadlock if they reached it.
    qInstallMessageHandler(logMessageHandler);
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString prefix = linePrefix(type, context);
    FILE *console = type == QtDebugMsg || type == QtInfoMsg ? stdout : stderr;
    std::fputs((prefix + message).toLocal8Bit().constData(), console);
    std::fputc('\n', console);
    std::fflush(console);

    QMutexLocker locker(&g_logMutex);
    if (!g_log.file || !g_log.file->isOpen())
        return;
    // The hook runs with the mutex held, so one that logs a message itself would block for good.
    const HxLogFile::FileTextHook hook = g_textHook.load();
    QByteArray line = (prefix + (hook ? hook(message) : message)).toUtf8();
    line.append('\n');
    // One write per line: a reader (or a crash) never sees half of one.
    g_log.file->write(line);
    // Empties QFile's buffer into the descriptor, so the line is out before a later crash writes
    // through g_logFd.
    g_log.file->flush();
}

long crashDumpFilter(EXCEPTION_POINTERS *info)
{
    const EXCEPTION_RECORD *record = info ? info->ExceptionRecord : nullptr;
    writeCrashLine("errCode: ", record ? record->ExceptionCode : 0);
    writeCrashLine("errAddr: ", record ? uintptr_t(record->ExceptionAddress) : 0);
    writeCrashLine("errFlag: ", record ? record->ExceptionFlags : 0);
    writeCrashLine("errPara: ", record ? record->NumberParameters : 0);

    const int fd = createDumpFile();
    if (fd < 0) {
        const char text[] = "hDumpFile == null";
        writeCrashText(text, sizeof text - 1);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    HxMiniDump::writeDump(fd, info);
    ::close(fd);
    return EXCEPTION_EXECUTE_HANDLER;
}

namespace HxLogFile {

void installCrashDumpFilter()
{
    const QByteArray folder = QFile::encodeName(dataFolder()) + '/';
    g_dumpFolderReady = false;
    // The path is copied with its terminating null, so 4095 bytes fit and 4096 do not. A longer
    // path leaves the flag false, and a crash then logs its lines without a dump.
    if (size_t(folder.size()) < sizeof g_dumpFolder) {
        std::memcpy(g_dumpFolder, folder.constData(), size_t(folder.size()) + 1);
        g_dumpFolderReady = true;
    }
    SetUnhandledExceptionFilter(crashDumpFilter);
}

void setFileNameHook(FileNameHook hook)
{
    g_nameHook = hook;
}

void setFileTextHook(FileTextHook hook)
{
    g_textHook = hook;
}

QString logFilePath()
{
    QMutexLocker locker(&g_logMutex);
    return g_log.file && g_log.file->isOpen() ? g_log.file->fileName() : QString();
}

} // namespace HxLogFile
