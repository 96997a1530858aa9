#include "hxtestprocess.h"

#include <QAtomicInt>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTestProcess, "Hx.Test.Process")

class HxTestProcessPrivate
{
public:
    void drain(HxTestProcess *q);
    QStringList dumps() const;
    void watchDumps(HxTestProcess *q);
    void checkEnd(HxTestProcess *q);
    void checkDumps(HxTestProcess *q);
    void note(HxTestProcess *q, const QString &what);

    pid_t parentPid = ::getpid();
    qint64 pid = 0;
    bool ownGroup = false;
    QString logFile;
    QByteArray output;
    QByteArray standardOutput;
    // Signals sent through this object, and pids the test crashes itself.
    QSet<int> sentSignals;
    QSet<qint64> expectedCrashes;
    bool expectOwnCrash = false;
    QString dumpFolder;
    QSet<QString> knownDumps;
};

// The dumps of the child's data folder, however deep the program files them.
QStringList HxTestProcessPrivate::dumps() const
{
    QStringList found;
    if (dumpFolder.isEmpty())
        return found;
    QDirIterator it(dumpFolder, {QStringLiteral("*.dmp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

void HxTestProcessPrivate::watchDumps(HxTestProcess *q)
{
    // The child's HX_DATA_PATH, or ours that it inherits; without one the
    // dumps land in the sandbox's home, where hxtest-run.sh looks itself.
    const QProcessEnvironment environment = q->processEnvironment();
    const QString data = environment.isEmpty() ? qEnvironmentVariable("HX_DATA_PATH")
                                               : environment.value(QStringLiteral("HX_DATA_PATH"));
    dumpFolder = data.isEmpty() ? QString() : data + QStringLiteral("/crashes");
    // Dumps a test writes as fixtures, or that an earlier child left, are
    // not this child's.
    const QStringList before = dumps();
    knownDumps = QSet<QString>(before.begin(), before.end());
}

void HxTestProcessPrivate::checkEnd(HxTestProcess *q)
{
    // QProcess gives the signal number as the exit code of a crash.
    if (q->exitStatus() == QProcess::CrashExit && !sentSignals.contains(q->exitCode()) && !expectOwnCrash
        && !expectedCrashes.contains(pid))
        note(q, QStringLiteral("ended by signal %1, which the test did not send").arg(q->exitCode()));
    checkDumps(q);
}

void HxTestProcessPrivate::checkDumps(HxTestProcess *q)
{
    static const QRegularExpression dumpPid(QStringLiteral("-(\\d+)\\.dmp$"));
    for (const QString &dump : dumps()) {
        if (knownDumps.contains(dump))
            continue;
        knownDumps.insert(dump);
        const qint64 of = dumpPid.match(dump).captured(1).toLongLong();
        if (expectedCrashes.contains(of) || (expectOwnCrash && of == pid))
            continue;
        QFile file(dump);
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.read(16384) : QByteArray();
        note(q, QStringLiteral("a process of its run crashed: %1\n%2").arg(dump, QString::fromLocal8Bit(text)));
    }
}

void HxTestProcessPrivate::note(HxTestProcess *q, const QString &what)
{
    static QAtomicInt serial;
    const QString text = what + QLatin1Char('\n') + q->report();
    qCWarning(lcTestProcess).noquote() << text;
    const QString folder = qEnvironmentVariable("HX_TEST_REPORTS");
    if (folder.isEmpty())
        return;
    QFile file(QStringLiteral("%1/process-%2-%3.txt").arg(folder).arg(::getpid()).arg(serial.fetchAndAddRelaxed(1)));
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toLocal8Bit());
}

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
    connect(this, &QProcess::started, this, [this] {
        Q_D(HxTestProcess);
        d->pid = processId();
        d->sentSignals.clear();
        d->watchDumps(this);
    });
    connect(this, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this] { d_func()->checkEnd(this); });
}

HxTestProcess::~HxTestProcess()
{
    Q_D(HxTestProcess);
    if (state() != QProcess::NotRunning)
        killNow();
    // Route processes of a program may still have crashed after it ended.
    if (d->pid > 0)
        d->checkDumps(this);
}

void HxTestProcess::expectCrash(qint64 pid)
{
    Q_D(HxTestProcess);
    if (pid == 0)
        d->expectOwnCrash = true;
    else
        d->expectedCrashes.insert(pid);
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
    d->sentSignals.insert(signal);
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
