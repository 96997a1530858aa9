/*
 * Helpers for tests that run real servers on this machine: picking loopback ports, waiting for a
 * port or a condition, finding programs, and handling test data. freeLoopbackPort() draws random
 * candidates, takes a lock file shared between processes and then binds the port once to prove it
 * free; the server under test binds it again later. waitForPort() blocks its thread, while
 * waitFor() runs an event loop, so conditions that depend on signals or timers need the latter.
 */
#include "hxtestutils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTestUtils, "Hx.Test.Utils")

namespace {

// Shared by every test process on the machine, so not under the per-test TMPDIR.
const char portLockFolder[] = "/tmp/hxtest-ports";

struct PortRange
{
    int low;
    int high;
};

PortRange ephemeralRange()
{
    PortRange range { 32768, 60999 };
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = file.readAll().simplified().split(' ');
        if (parts.size() == 2) {
            range.low = parts.at(0).toInt();
            range.high = parts.at(1).toInt();
        }
    }
    return range;
}

// Picks evenly from the two stretches outside the ephemeral range, because an outgoing connection
// could grab a port inside it before the server binds. With 32768 to 60999 there are 22768 ports
// below and 4536 above: pick 0 gives 10000, pick 22767 gives 32767 and pick 22768 gives 61000.
int randomCandidatePort(const PortRange &ephemeral)
{
    const int first = 10000;
    const int below = qMax(0, ephemeral.low - first);
    const int above = qMax(0, 65535 - ephemeral.high);
    if (below + above == 0)
        return first + int(QRandomGenerator::global()->bounded(65535 - first));
    const int pick = int(QRandomGenerator::global()->bounded(below + above));
    return pick < below ? first + pick : ephemeral.high + 1 + (pick - below);
}

bool canBind(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The peers set SO_REUSEADDR too, so a port with connections in TIME_WAIT
    // is as good as a fresh one.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok
        = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return ok;
}

// Keeps the lock (the open file) until the process ends; the kernel drops
// it then, however the process ends.
bool lockPort(int port)
{
    ::mkdir(portLockFolder, 01777);
    ::chmod(portLockFolder, 01777);
    const QByteArray path = QByteArray(portLockFolder) + '/' + QByteArray::number(port);
    // O_CLOEXEC keeps started programs from inheriting the lock and holding it longer than this
    // process lives.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // LOCK_NB turns a taken port into a miss instead of a wait. The lock belongs to the open file,
    // so a second attempt from this same process fails too and no port is handed out twice.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (!canBind(port)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

namespace hxtest {

QString loopbackHost()
{
    return QStringLiteral("127.0.0.1");
}

quint16 freeLoopbackPort()
{
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    const PortRange ephemeral = ephemeralRange();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int port = randomCandidatePort(ephemeral);
        if (lockPort(port))
            return quint16(port);
    }
    qCCritical(lcTestUtils) << "no free loopback port found";
    return 0;
}

bool isPortOpen(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Loopback connects are answered at once (accepted or refused), so a
    // blocking connect is fine here.
    const bool open = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return open;
}

bool waitForPort(quint16 port, int timeoutMs, QProcess *process)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Tried before the timeout is looked at, so even a timeout of 0 makes one attempt.
        if (isPortOpen(port))
            return true;
        // waitForFinished(0) notices a dead child even when no event loop runs.
        if (process && (process->state() == QProcess::NotRunning || process->waitForFinished(0)))
            return false;
        if (timer.hasExpired(timeoutMs))
            return false;
        QThread::msleep(20);
    }
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    if (condition())
        return true;
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    // The condition runs every 5 ms and once more after the loop, and that last call gives the
    // result. It must therefore bear repeated calls and stay true once it is met.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || elapsed.hasExpired(timeoutMs))
            loop.quit();
    });
    poll.start();
    loop.exec();
    return condition();
}

QString findProgram(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        // The sbin folders are often missing from an ordinary user's PATH, yet servers are
        // commonly installed there.
        path = QStandardPaths::findExecutable(name,
            { QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    }
    if (path.isEmpty())
        qCWarning(lcTestUtils) << "program not found:" << name;
    return path;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcTestUtils) << "cannot write" << path << file.errorString();
        return false;
    }
    return file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The caller cannot tell an unreadable file from an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray patternData(qint64 size)
{
    QByteArray data(int(size), Qt::Uninitialized);
    char *out = data.data();
    // The first term repeats every 256 bytes; the shifted ones change from block to block, so
    // swapped or lost blocks show up in a comparison. Byte 1 is 7, and byte 256 is 1792 + 13,
    // which leaves 13 after the mask.
    for (qint64 i = 0; i < size; ++i)
        out[i] = char((i * 7 + (i >> 8) * 13 + (i >> 16)) & 0xff);
    return data;
}

} // namespace hxtest
