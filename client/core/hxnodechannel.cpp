#include "hxnodechannel.h"

#include <mvscheduler.h>

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QRemoteObjectHost>

#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcNodeChannel, "Hx.NodeChannel")

namespace {

bool peerIsSameUser(qintptr descriptor)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    return getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && credentials.uid == getuid();
}

void acceptPending(QLocalServer *server, QRemoteObjectHost *host)
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            qCWarning(lcNodeChannel) << "refused a peer of another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The host keeps using the socket after a peer has gone: it stays a
        // child of the server.
        host->addHostSideConnection(socket);
    }
}

} // namespace

bool HxNodeChannel::isNodeUrl(const QUrl &url)
{
    static const QRegularExpression path(QStringLiteral("^live\\.[0-9a-fA-F]{8}$"));
    return url.scheme() == QLatin1String("local") && path.match(url.path()).hasMatch();
}

QString HxNodeChannel::socketPath(const QUrl &url, const QString &runFolder)
{
    QString folder = runFolder.isEmpty() ? MvScheduler::runtimePath() : runFolder;
    if (folder.isEmpty()) // a process outside a run (a test, a tool) names the run's folder itself
        folder = qEnvironmentVariable("HX_SCHEDULER_RUN");
    if (!isNodeUrl(url) || folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + url.path();
}

QLocalServer *HxNodeChannel::listen(QRemoteObjectHost *host, const QUrl &url, const QString &runFolder)
{
    const QString path = socketPath(url, runFolder);
    if (path.isEmpty() || QFileInfo::exists(path))
        return nullptr;
    // Our own scheme, so the host gets its machinery without a server of
    // its own; connections come from the server below.
    // (hostUrl() of a host without one is not safe to ask.)
    if (!host->property("hxNodePrepared").toBool()) {
        if (!host->setHostUrl(QUrl(QStringLiteral("hxnode:core")),
                              QRemoteObjectHost::AllowExternalRegistration))
            return nullptr;
        host->setProperty("hxNodePrepared", true);
    }
    auto *server = new QLocalServer(host);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        qCWarning(lcNodeChannel) << "cannot listen on" << path << server->errorString();
        delete server;
        return nullptr;
    }
    QObject::connect(server, &QLocalServer::newConnection, server,
                     [server, host] { acceptPending(server, host); });
    return server;
}

bool HxNodeChannel::connect(QRemoteObjectNode *node, const QUrl &url, int timeoutMs, const QString &runFolder)
{
    const QString path = socketPath(url, runFolder);
    if (path.isEmpty())
        return false;
    auto *socket = new QLocalSocket(node);
    socket->connectToServer(path);
    if (!socket->waitForConnected(timeoutMs)) {
        delete socket;
        return false;
    }
    node->addClientSideConnection(socket);
    return true;
}
