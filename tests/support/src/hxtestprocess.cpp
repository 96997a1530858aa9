#include "hxtestprocess.h"

#include <QFile>
#include <QLoggingCategory>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTestProcess, "Hx.Test.Process")

class HxTestProcessPrivate
{
public:
    void drain(HxTestProcess *q);

    pid_t parentPid = ::getpid();
    qint64 pid = 0;
    bool ownGroup = false;
    QString logFile;
    QByteArray output;
    QByteArray standardOutput;
};

void HxTestProcessPrivate::drain(HxTestProcess *q)
{
    if (!logFile.isEmpty())
        return;
    if (q->processChannelMode() == QProcess::MergedChannels) {
        output += q->readAllStandardOutput();
        return;
    }
    const QByteArray out = q->readAllStandardOutput();
    standardOutput += out;
    output += out;
    output += q->readAllStandardError();
}

HxTestProcess::HxTestProcess(QObject *parent)
    : QProcess(parent)
    , d_ptr(new HxTestProcessPrivate)
{
    setProcessChannelMode(QProcess::MergedChannels);
    connect(this, &QProcess::readyReadStandardOutput, this, [this] { d_func()->drain(this); });
    connect(this, &QProcess::readyReadStandardError, this, [this] { d_func()->drain(this); });
    connect(this, &QProcess::started, this, [this] { d_func()->pid = processId(); });
}

HxTestProcess::~HxTestProcess()
{
    if (state() != QProcess::NotRunning)
        killNow();
}

void HxTestProcess::setOwnProcessGroup(bool own)
{
    Q_D(HxTestProcess);
    d->ownGroup = own;
}

bool HxTestProcess::ownProcessGroup() const
{
    Q_D(const HxTestProcess);
    return d->ownGroup;
}

void HxTestProcess::setLogFile(const QString &path)
{
    Q_D(HxTestProcess);
    d->logFile = path;
    setProcessChannelMode(QProcess::MergedChannels);
    setStandardOutputFile(path, QIODevice::Append);
}

QString HxTestProcess::logFile() const
{
    Q_D(const HxTestProcess);
    return d->logFile;
}

bool HxTestProcess::startAndWait(const QString &program, const QStringList &arguments, int timeoutMs)
{
    Q_D(HxTestProcess);
    d->output.clear();
    d->standardOutput.clear();
    start(program, arguments);
    if (!waitForStarted(timeoutMs)) {
        qCWarning(lcTestProcess) << "cannot start" << program << errorString();
        return false;
    }
    return true;
}

bool HxTestProcess::sendSignal(int signal)
{
    Q_D(HxTestProcess);
    if (state() == QProcess::NotRunning)
        return false;
    if (d->pid <= 0)
        d->pid = processId();
    if (d->pid <= 0)
        return false;
    // Until the child has called setpgid() its group does not exist yet; the
    // plain pid still reaches it then.
    if (d->ownGroup && ::kill(-pid_t(d->pid), signal) == 0)
        return true;
    return ::kill(pid_t(d->pid), signal) == 0;
}

bool HxTestProcess::stop(int graceMs)
{
    Q_D(HxTestProcess);
    if (state() == QProcess::NotRunning)
        return true;
    sendSignal(SIGTERM);
    const bool ended = waitForFinished(graceMs) || state() == QProcess::NotRunning;
    if (!ended) {
        qCWarning(lcTestProcess) << program() << "ignored SIGTERM for" << graceMs << "ms; killing it";
        killNow();
        return false;
    }
    if (d->ownGroup)
        ::kill(-pid_t(d->pid), SIGKILL); // helpers the leader left behind
    return true;
}

void HxTestProcess::killNow()
{
    Q_D(HxTestProcess);
    if (state() == QProcess::NotRunning)
        return;
    sendSignal(SIGKILL);
    if (!waitForFinished(5000))
        qCWarning(lcTestProcess) << program() << "survived SIGKILL for 5 s";
    if (d->ownGroup)
        ::kill(-pid_t(d->pid), SIGKILL);
}

qint64 HxTestProcess::lastProcessId() const
{
    Q_D(const HxTestProcess);
    return d->pid;
}

QByteArray HxTestProcess::output() const
{
    Q_D(const HxTestProcess);
    if (!d->logFile.isEmpty()) {
        QFile file(d->logFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The collected output lives in the private part; reading it must not
    // wait for the event loop to hand over what is already in the pipe.
    auto *self = const_cast<HxTestProcess *>(this);
    self->d_func()->drain(self);
    return d->output;
}

QByteArray HxTestProcess::standardOutputData() const
{
    Q_D(const HxTestProcess);
    output(); // drains the pipes
    return d->standardOutput;
}

QString HxTestProcess::report(int tailBytes) const
{
    Q_D(const HxTestProcess);
    QString how;
    if (state() != QProcess::NotRunning)
        how = QStringLiteral("still running, pid %1").arg(d->pid);
    else if (d->pid == 0)
        how = QStringLiteral("never started: %1").arg(errorString());
    else if (exitStatus() == QProcess::CrashExit)
        how = QStringLiteral("killed by a signal");
    else
        how = QStringLiteral("exit code %1").arg(exitCode());

    QByteArray out = output();
    if (out.size() > tailBytes)
        out = "[...]" + out.right(tailBytes);
    return QStringLiteral("%1 %2 (%3)\n--- output ---\n%4--- end of output ---")
        .arg(program(), arguments().join(QLatin1Char(' ')), how, QString::fromLocal8Bit(out));
}

void HxTestProcess::setupChildProcess()
{
    // Runs in the child between fork() and exec(): only async-signal-safe calls.
    Q_D(HxTestProcess);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before prctl() took effect; then nobody would
    // ever send the signal.
    if (::getppid() != d->parentPid)
        ::_exit(127);
    if (d->ownGroup)
        ::setpgid(0, 0);
}
