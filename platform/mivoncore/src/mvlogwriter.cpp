/*
 * Sends each Qt message of the process as one line to a log file and to stderr. install() opens
 * the file and then registers writeMessage(), which Qt calls in whatever thread logs. Both share
 * one LogFile under its lock, and `opened` decides whether lines reach the file.
 */
#include "mvlogwriter.h"

#include "mvstandardpaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <mutex>

#include <unistd.h>

namespace {

struct LogFile
{
    std::recursive_mutex lock; // a message logged while writing one must not deadlock
    QFile file;
    // Set by the first install() even when the file could not be opened; `opened` holds that
    // call's result for later ones.
    bool installed = false;
    bool opened = false;
};

LogFile &logFile()
{
    static LogFile *instance = new LogFile; // outlives every static destructor that may still log
    return *instance;
}

const char *levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DBG";
    case QtInfoMsg:
        return "INF";
    case QtWarningMsg:
        return "WRN";
    case QtCriticalMsg:
        return "CRT";
    case QtFatalMsg:
        return "FTL";
    }
    return "???";
}

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Built before the lock is taken, so lines of different threads may stand in the file slightly
    // out of time order.
    const QByteArray line
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8() + ' '
        + levelText(type) + ' ' + (context.category ? context.category : "default") + ' ' + message.toUtf8()
        + '\n';
    LogFile &log = logFile();
    {
        std::lock_guard<std::recursive_mutex> guard(log.lock);
        if (log.opened) {
            log.file.write(line);
            log.file.flush();
        }
    }
    fwrite(line.constData(), 1, size_t(line.size()), stderr);
    // Comes after both outputs, so the fatal line is already flushed to the file when SIGABRT
    // strikes.
    if (type == QtFatalMsg)
        abort();
}

} // namespace

bool MvLogWriter::install(const QString &tag)
{
    LogFile &log = logFile();
    std::lock_guard<std::recursive_mutex> guard(log.lock);
    if (log.installed)
        return log.opened;
    log.installed = true;
    const QString folder = MvStandardPaths::dataPath(QStringLiteral("logs"));
    QDir().mkpath(folder);
    const QString name
        = QStringLiteral("%1-%2-%3.utf8.log")
              .arg(tag, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")))
              .arg(getpid());
    log.file.setFileName(folder + QLatin1Char('/') + name);
    log.opened = log.file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (!log.opened)
        fprintf(stderr, "MvLogWriter: cannot write %s\n", qPrintable(log.file.fileName()));
    // Registered even when the open failed, so stderr gets the same line format either way. Coming
    // after the open, it never sees a half-prepared file.
    qInstallMessageHandler(writeMessage);
    return log.opened;
}

QString MvLogWriter::fileName()
{
    LogFile &log = logFile();
    std::lock_guard<std::recursive_mutex> guard(log.lock);
    return log.opened ? log.file.fileName() : QString();
}
