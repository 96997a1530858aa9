#pragma once

#include <QString>
#include <QUrl>

class QLocalServer;
class QRemoteObjectHost;
class QRemoteObjectNode;

// The connection between the core's node and the other processes of a run.
//
// The node URL keeps its form, "local:live.<8 hex>", but its socket lives in
// the run's private folder (MvScheduler::runtimePath(), mode 0700) rather
// than in the shared temporary folder, the host refuses peers of another
// user, and an existing socket file is never taken over: anyone who can
// reach the node can read the access token and the storage secret.
class HxNodeChannel
{
public:
    // True for "local:live." followed by 8 hexadecimal digits.
    static bool isNodeUrl(const QUrl &url);
    // The socket file of `url` in `runFolder` (default: this run's folder);
    // empty when the URL is not a node URL or there is no folder.
    static QString socketPath(const QUrl &url, const QString &runFolder = QString());

    // Prepares `host` and listens for it on the socket of `url`. Null when
    // the socket file exists already or cannot be created.
    static QLocalServer *listen(QRemoteObjectHost *host, const QUrl &url,
                                const QString &runFolder = QString());
    // Connects `node` to the core at `url`; false when nothing accepts
    // within `timeoutMs`.
    static bool connect(QRemoteObjectNode *node, const QUrl &url, int timeoutMs = 1000,
                        const QString &runFolder = QString());

    HxNodeChannel() = delete;
};
