/*
 * Gives a route process two ways to be told to end, a request on its local socket and SIGTERM, and
 * brings both into the Qt event loop, where they call QCoreApplication::quit(). Socket requests
 * can also ask for the windows to come forward. SIGTERM takes a detour through a pipe, because a
 * signal handler may not call Qt.
 */
#include "mvrouteserver_p.h"

#include "mvscheduler.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QUrl>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcScheduler)

namespace {

// Global because a signal handler gets no object; this allows for one MvRouteServer per process.
int signalPipe[2] = {-1, -1};

void onSigterm(int)
{
    // The value does not matter, only that the pipe becomes readable. If the pipe is full the byte
    // is lost, but those already in it wake the loop just as well.
    const char byte = 1;
    const ssize_t ignored = write(signalPipe[1], &byte, 1);
    (void)ignored;
}

} // namespace

bool mvPeerIsSameUser(qintptr descriptor, qint64 *pid)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    // The kernel supplies these credentials, so the peer cannot make them up. A failed query
    // counts as another user and leaves `pid` untouched.
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    if (pid)
        *pid = credentials.pid;
    return credentials.uid == getuid();
}

MvRouteServer::MvRouteServer(const QString &path)
    : m_server(new QLocalServer(this))
{
    // Must precede listen(), which creates the socket file with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The run folder is fresh and private: a file of this name can only be
    // left by an earlier process of the same route that died.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path))
        qCWarning(lcScheduler) << "cannot listen on" << path << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &MvRouteServer::onNewConnection);

    // The handler is registered only once pipe and notifier exist; if the pipe fails, SIGTERM
    // keeps the action it had.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_signalNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(m_signalNotifier, &QSocketNotifier::activated, this, &MvRouteServer::onTerminateSignal);
        struct sigaction action
        {
        };
        action.sa_handler = onSigterm;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
    }
}

bool MvRouteServer::isListening() const
{
    return m_server->isListening();
}

// Encoding turns a route into a single file name: "/" becomes "%2F.route" in the run folder rather
// than a path separator.
QString MvRouteServer::socketPath(const QString &runFolder, const QString &route)
{
    return runFolder + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(route))
        + QStringLiteral(".route");
}

void MvRouteServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!mvPeerIsSameUser(socket->socketDescriptor())) {
            qCWarning(lcScheduler) << "refused a connection of another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onQuitRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void MvRouteServer::onQuitRequest(QLocalSocket *socket)
{
    const QByteArray request = socket->readAll();
    // Tested separately from "quit", so one read holding both words activates first and then ends
    // the loop.
    if (request.contains("activate")) {
        qCInfo(lcScheduler) << "activation requested";
        MvScheduler::activateRun();
    }
    if (!request.contains("quit"))
        return;
    qCInfo(lcScheduler) << "quit requested";
    QCoreApplication::quit();
}

void MvRouteServer::onTerminateSignal()
{
    char bytes[16];
    // Empties the pipe up to the error a non-blocking read gives; bytes left behind would fire the
    // notifier again.
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) { }
    qCInfo(lcScheduler) << "terminated";
    QCoreApplication::quit();
}
