/*
 * Runs an HTTP server for tests on a thread of its own and answers from a table of routes. The
 * test thread fills the table and reads the request log through HxTestHttpServer, while respond()
 * runs on the server thread, logs the request and picks the answer. Both sides meet in
 * HxTestHttpServerPrivate, whose mutex guards routes, log, counters, body limit and TLS material.
 * That mutex is not recursive, so code holding it must not call a method that locks it again.
 */
#include "hxtesthttpserver.h"

#include "hxtesthttpconnection_p.h"
#include "hxtesthttpserver_p.h"
#include "hxtestutils.h"

#include <QMutexLocker>
#include <QSemaphore>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <tuple>

Q_LOGGING_CATEGORY(lcTestHttp, "Hx.Test.HttpServer")

namespace {

class Listener : public QTcpServer
{
public:
    explicit Listener(HxTestHttpServerPrivate *server)
        : m_server(server)
    { }

protected:
    void incomingConnection(qintptr socketDescriptor) override
    {
        // The descriptor goes straight to a connection object, so QTcpServer's own queue of
        // pending connections stays unused.
        new HxTestHttpConnection(socketDescriptor, m_server, this);
    }

private:
    HxTestHttpServerPrivate *m_server;
};

// The listener and all connections are made, run and destroyed inside run(),
// so none of them is ever touched from another thread.
class ServerThread : public QThread
{
public:
    explicit ServerThread(HxTestHttpServerPrivate *server)
        : m_server(server)
    {
        setObjectName(QStringLiteral("HxTestHttpServer"));
    }

    bool startListening(QString *error)
    {
        start();
        // Blocks until run() has tried to listen; only then are m_listening and m_error set and
        // ready to be read from this thread.
        m_ready.acquire();
        *error = m_error;
        return m_listening;
    }

protected:
    void run() override
    {
        Listener listener(m_server);
        m_listening = listener.listen(QHostAddress::LocalHost, m_server->port);
        m_error = listener.errorString();
        m_ready.release();
        // After a failed listen run() ends at once, so start() can wait for the thread and delete
        // it. Otherwise the event loop runs until stop() calls quit(), and the listener is
        // destroyed as run() returns.
        if (m_listening)
            exec();
    }

private:
    HxTestHttpServerPrivate *m_server;
    QSemaphore m_ready;
    bool m_listening = false;
    QString m_error;
};

// Method "*" is a key of its own here, so adding a GET route does not replace a "*" route on the
// same path.
bool sameRouteKey(const HxTestHttpRoute &route, const HxTestHttpRoute &other)
{
    return route.method == other.method && route.path == other.path && route.prefix == other.prefix;
}

HxTestHttpRoute makeRoute(const QByteArray &method, const QString &path)
{
    HxTestHttpRoute route;
    route.method = method;
    route.prefix = path.endsWith(QLatin1Char('*'));
    route.path = route.prefix ? path.chopped(1) : path;
    return route;
}

} // namespace

bool HxTestHttpRoute::matches(const QByteArray &requestMethod, const QString &requestPath) const
{
    if (method != "*" && method != requestMethod)
        return false;
    return prefix ? requestPath.startsWith(path) : requestPath == path;
}

HxTestHttpServerPrivate::HxTestHttpServerPrivate(HxTestHttpServer *q)
    : q_ptr(q)
{
    clock.start();
}

// The caller must hold the mutex for as long as it uses the result, which points into routes.
HxTestHttpRoute *HxTestHttpServerPrivate::bestRoute(const QByteArray &method, const QString &path)
{
    HxTestHttpRoute *best = nullptr;
    auto rank = [](const HxTestHttpRoute &route) {
        return std::make_tuple(
            route.prefix ? 0 : 1, route.path.size(), route.method == "*" ? 0 : 1, route.order);
    };
    for (HxTestHttpRoute &route : routes) {
        if (route.matches(method, path) && (!best || rank(route) > rank(*best)))
            best = &route;
    }
    return best;
}

HxTestHttpResponse HxTestHttpServerPrivate::respond(const HxTestHttpRequest &request)
{
    HxTestHttpServer::Handler handler;
    HxTestHttpResponse response(404, "no route for " + request.method + ' ' + request.path.toUtf8() + '\n',
        "text/plain; charset=utf-8");
    {
        QMutexLocker locker(&mutex);
        // Logged before the lookup, so requests that end in a 404 show up in requests() too.
        log.append(request);
        HxTestHttpRoute *route = bestRoute(request.method, request.path);
        // HEAD borrows a GET route only when neither a HEAD nor a "*" route matches.
        if (!route && request.method == "HEAD")
            route = bestRoute("GET", request.path);
        if (route && route->handler) {
            // Copied so that it can be called after the lock is gone, even if the route is
            // replaced meanwhile.
            handler = route->handler;
        } else if (route) {
            // Answers are served in order and the last one repeats: with three of them, five
            // requests get 1, 2, 3, 3, 3.
            response = route->responses.at(route->next);
            if (route->next + 1 < route->responses.size())
                ++route->next;
        } else {
            qCDebug(lcTestHttp) << "no route for" << request.method << request.path;
        }
    }
    HxTestHttpServer *q = q_ptr;
    // Queued, so the signal is emitted on the thread the server object lives in rather than on
    // this one.
    QMetaObject::invokeMethod(
        q, [q, request] { emit q->requestReceived(request); }, Qt::QueuedConnection);
    // Called without the mutex, so a handler may use locking methods such as requests() or
    // addRoute(). It runs on the server thread and holds up all other connections until it
    // returns.
    if (handler)
        response = handler(request);
    return response;
}

quint64 HxTestHttpServerPrivate::connectionOpened()
{
    QMutexLocker locker(&mutex);
    // start() sets this count back to 0, while the ids go on rising, so an id is not used again
    // after a restart.
    ++connections;
    return ++nextConnectionId;
}

qint64 HxTestHttpServerPrivate::elapsedMs() const
{
    return clock.elapsed();
}

qint64 HxTestHttpServerPrivate::bodyLimitNow() const
{
    QMutexLocker locker(&mutex);
    return bodyLimit;
}

HxTestHttpServer::HxTestHttpServer(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxTestHttpServerPrivate(this))
{
    Q_D(HxTestHttpServer);
    qRegisterMetaType<HxTestHttpRequest>();
    // Chosen once here, so port() and url() work before start() and stay the same across a stop()
    // and a new start().
    d->port = hxtest::freeLoopbackPort();
}

HxTestHttpServer::~HxTestHttpServer()
{
    stop();
}

bool HxTestHttpServer::start()
{
    Q_D(HxTestHttpServer);
    if (d->thread)
        return true;
    auto *thread = new ServerThread(d);
    QString error;
    if (!thread->startListening(&error)) {
        qCWarning(lcTestHttp) << "cannot listen on port" << d->port << error;
        // run() is already on its way out, but a QThread must have finished before it is deleted.
        thread->wait();
        delete thread;
        return false;
    }
    d->thread = thread;
    QMutexLocker locker(&d->mutex);
    d->connections = 0;
    return true;
}

void HxTestHttpServer::stop()
{
    Q_D(HxTestHttpServer);
    if (!d->thread)
        return;
    // quit() takes effect once control is back in the event loop, so a running handler finishes
    // first. wait() must come from another thread, which rules out calling stop() inside a
    // handler.
    d->thread->quit();
    d->thread->wait();
    delete d->thread;
    d->thread = nullptr;
}

bool HxTestHttpServer::isRunning() const
{
    Q_D(const HxTestHttpServer);
    return d->thread != nullptr;
}

quint16 HxTestHttpServer::port() const
{
    Q_D(const HxTestHttpServer);
    return d->port;
}

QUrl HxTestHttpServer::url(const QString &path) const
{
    Q_D(const HxTestHttpServer);
    QString tail = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    const bool tls = isTlsEnabled();
    // The tail goes in last, so a percent escape in it, such as %41, is not taken for a place
    // marker by a later arg().
    return QUrl(QStringLiteral("%1://%2:%3%4")
                    .arg(QLatin1String(tls ? "https" : "http"), hxtest::loopbackHost())
                    .arg(d->port)
                    .arg(tail));
}

bool HxTestHttpServer::enableTls(const QString &certificateFile, const QString &keyFile)
{
    Q_D(HxTestHttpServer);
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificateFile, QSsl::Pem);
    QFile file(keyFile);
    if (chain.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // No passphrase is given, so the file must hold an unencrypted RSA key in PEM form. Nothing is
    // stored until chain and key have both loaded; a failed call leaves the earlier settings in
    // place.
    const QSslKey key(&file, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        return false;
    QMutexLocker locker(&d->mutex);
    d->tlsChain = chain;
    d->tlsKey = key;
    return true;
}

bool HxTestHttpServer::isTlsEnabled() const
{
    Q_D(const HxTestHttpServer);
    QMutexLocker locker(&d->mutex);
    return !d->tlsChain.isEmpty();
}

bool HxTestHttpServer::makeCertificate(const QString &folder)
{
    QProcess openssl;
    // Writes key.pem and cert.pem in a form enableTls() can read: RSA, and unencrypted through
    // -nodes. The subject is given on the command line so that openssl does not prompt for it.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=hxtest CA"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                   QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                   QStringLiteral("-keyout"), folder + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                   folder + QStringLiteral("/cert.pem")});
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit
        && openssl.exitCode() == 0;
}

void HxTestHttpServer::addRoute(
    const QByteArray &method, const QString &path, const HxTestHttpResponse &response)
{
    addRoute(method, path, QList<HxTestHttpResponse> { response });
}

void HxTestHttpServer::addRoute(
    const QByteArray &method, const QString &path, const QList<HxTestHttpResponse> &responses)
{
    Q_D(HxTestHttpServer);
    // A route without answers would leave respond() nothing to pick, so an empty list removes the
    // route instead.
    if (responses.isEmpty()) {
        removeRoute(method, path);
        return;
    }
    HxTestHttpRoute route = makeRoute(method, path);
    route.responses = responses;
    QMutexLocker locker(&d->mutex);
    // Replacing a route under the same key also restarts its answers from the first one and makes
    // it the newest.
    d->routes.erase(std::remove_if(d->routes.begin(), d->routes.end(),
                        [&](const HxTestHttpRoute &old) { return sameRouteKey(old, route); }),
        d->routes.end());
    route.order = ++d->nextRouteOrder;
    d->routes.append(route);
}

void HxTestHttpServer::addHandler(const QByteArray &method, const QString &path, Handler handler)
{
    Q_D(HxTestHttpServer);
    HxTestHttpRoute route = makeRoute(method, path);
    route.handler = std::move(handler);
    QMutexLocker locker(&d->mutex);
    d->routes.erase(std::remove_if(d->routes.begin(), d->routes.end(),
                        [&](const HxTestHttpRoute &old) { return sameRouteKey(old, route); }),
        d->routes.end());
    route.order = ++d->nextRouteOrder;
    d->routes.append(route);
}

void HxTestHttpServer::removeRoute(const QByteArray &method, const QString &path)
{
    Q_D(HxTestHttpServer);
    const HxTestHttpRoute key = makeRoute(method, path);
    QMutexLocker locker(&d->mutex);
    d->routes.erase(std::remove_if(d->routes.begin(), d->routes.end(),
                        [&](const HxTestHttpRoute &old) { return sameRouteKey(old, key); }),
        d->routes.end());
}

void HxTestHttpServer::clearRoutes()
{
    Q_D(HxTestHttpServer);
    QMutexLocker locker(&d->mutex);
    d->routes.clear();
}

QList<HxTestHttpRequest> HxTestHttpServer::requests() const
{
    Q_D(const HxTestHttpServer);
    QMutexLocker locker(&d->mutex);
    return d->log;
}

QList<HxTestHttpRequest> HxTestHttpServer::requests(const QByteArray &method, const QString &path) const
{
    Q_D(const HxTestHttpServer);
    // The filter follows the rules of a route, "*" included, but compares the method as received:
    // a HEAD request answered by a GET route is found under HEAD, not GET.
    const HxTestHttpRoute filter = makeRoute(method, path);
    QList<HxTestHttpRequest> selected;
    QMutexLocker locker(&d->mutex);
    for (const HxTestHttpRequest &request : d->log) {
        if (filter.matches(request.method, request.path))
            selected.append(request);
    }
    return selected;
}

int HxTestHttpServer::requestCount() const
{
    Q_D(const HxTestHttpServer);
    QMutexLocker locker(&d->mutex);
    return d->log.size();
}

int HxTestHttpServer::requestCount(const QByteArray &method, const QString &path) const
{
    return requests(method, path).size();
}

HxTestHttpRequest HxTestHttpServer::lastRequest() const
{
    Q_D(const HxTestHttpServer);
    QMutexLocker locker(&d->mutex);
    return d->log.isEmpty() ? HxTestHttpRequest() : d->log.constLast();
}

void HxTestHttpServer::clearRequests()
{
    Q_D(HxTestHttpServer);
    QMutexLocker locker(&d->mutex);
    d->log.clear();
}

bool HxTestHttpServer::waitForRequests(int count, int timeoutMs)
{
    // Counts all requests in the log, including those from before this call; clearRequests() first
    // gives a fresh count.
    return hxtest::waitFor([&] { return requestCount() >= count; }, timeoutMs);
}

int HxTestHttpServer::connectionCount() const
{
    Q_D(const HxTestHttpServer);
    QMutexLocker locker(&d->mutex);
    return d->connections;
}

void HxTestHttpServer::setBodyLimit(qint64 bytes)
{
    Q_D(HxTestHttpServer);
    QMutexLocker locker(&d->mutex);
    d->bodyLimit = bytes;
}

qint64 HxTestHttpServer::bodyLimit() const
{
    Q_D(const HxTestHttpServer);
    QMutexLocker locker(&d->mutex);
    return d->bodyLimit;
}
