#pragma once

#include "hxtesthttpserver.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QSslCertificate>
#include <QSslKey>

class QThread;
class QTcpServer;

Q_DECLARE_LOGGING_CATEGORY(lcTestHttp)

struct HxTestHttpRoute
{
    bool matches(const QByteArray &requestMethod, const QString &requestPath) const;

    QByteArray method;
    QString path; // without the trailing '*' of a prefix route
    bool prefix = false;
    QList<HxTestHttpResponse> responses;
    int next = 0;
    HxTestHttpServer::Handler handler;
    quint64 order = 0;
};

// Shared between the test thread (the public API) and the server thread (the
// connections); everything below `mutex` is guarded by it.
class HxTestHttpServerPrivate
{
public:
    explicit HxTestHttpServerPrivate(HxTestHttpServer *q);

    // Server thread: logs the request and picks (or computes) the answer.
    HxTestHttpResponse respond(const HxTestHttpRequest &request);
    quint64 connectionOpened();
    qint64 elapsedMs() const;
    qint64 bodyLimitNow() const;

    HxTestHttpServer *const q_ptr;
    quint16 port = 0;
    QThread *thread = nullptr;
    QTcpServer *listener = nullptr;
    QElapsedTimer clock;

    mutable QMutex mutex;
    QList<HxTestHttpRoute> routes;
    QList<HxTestHttpRequest> log;
    quint64 nextRouteOrder = 0;
    quint64 nextConnectionId = 0;
    int connections = 0;
    qint64 bodyLimit = 64 * 1024 * 1024;
    QList<QSslCertificate> tlsChain;
    QSslKey tlsKey;

private:
    HxTestHttpRoute *bestRoute(const QByteArray &method, const QString &path);
};
