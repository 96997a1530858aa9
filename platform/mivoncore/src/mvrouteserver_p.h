#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QSocketNotifier;

// The local socket on which a route process hears "quit" from the other
// processes of its run, and its SIGTERM, both ending its event loop. Never
// deleted: its sockets close only when the process ends, which is how a
// caller of quit() that waits knows the process has gone.
class MvRouteServer : public QObject
{
    Q_OBJECT

public:
    explicit MvRouteServer(const QString &path);
    bool isListening() const;

    // The socket path of `route` in the run folder.
    static QString socketPath(const QString &runFolder, const QString &route);

private:
    void onNewConnection();
    void onQuitRequest(QLocalSocket *socket);
    void onTerminateSignal();

    QLocalServer *m_server = nullptr;
    QSocketNotifier *m_signalNotifier = nullptr;
};

// Notes in the run folder that this process was asked to end, so that the
// guardian does not count a crash on the way out (a sanitizer's report at
// exit, say) as a route that was taken away and must come back.
void mvNoteEndAsked();

// Peer credentials of a connected local socket.
bool mvPeerIsSameUser(qintptr descriptor, qint64 *pid = nullptr);
