#pragma once

#include "hxtesthttprequest.h"
#include "hxtesthttpresponse.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class HxTestHttpServerPrivate;

// A scriptable HTTP/1.1 server on 127.0.0.1 for tests of HTTP clients.
//
// It serves from a thread of its own, so it keeps answering while the code
// under test blocks the test thread (a synchronous wait, a nested event loop).
// Every public function may be called from the test thread at any time.
//
// Routes map a method and a path to answers. The method "*" matches any
// method; a path ending in '*' matches by prefix ("/files/*"). The most
// precise route wins: an exact path over a prefix, a longer prefix over a
// shorter one, a named method over "*", then the route added last. HEAD falls
// back to the GET route (and gets no body). Anything unmatched gets 404.
//
// It speaks keep-alive, Content-Length and chunked bodies in both directions,
// "Expect: 100-continue", and streams bodies of tens of megabytes in slices so
// the server thread is never held for long.
class HxTestHttpServer : public QObject
{
    Q_OBJECT

public:
    // Runs on the server thread, not the test thread: guard what it shares
    // with the test. Keep it short: every connection waits while it runs.
    // A HEAD request that falls back to a GET handler still says "HEAD".
    using Handler = std::function<HxTestHttpResponse(const HxTestHttpRequest &)>;

    explicit HxTestHttpServer(QObject *parent = nullptr);
    ~HxTestHttpServer() override;

    // The port is chosen when the server is made, so a client can be pointed
    // at it before the server runs; start() after stop() listens on it again.
    bool start();
    void stop();
    bool isRunning() const;
    quint16 port() const;
    // http://127.0.0.1:<port><path> (https once TLS is on); `path` may carry
    // a query.
    QUrl url(const QString &path = QStringLiteral("/")) const;

    // Serves HTTPS with this certificate chain and key (PEM files) on every
    // connection accepted after the call; false when either cannot be read.
    // makeCertificate() makes a pair for 127.0.0.1 at test time.
    bool enableTls(const QString &certificateFile, const QString &keyFile);
    bool isTlsEnabled() const;
    // A fresh self-signed CA certificate that also serves 127.0.0.1 and
    // "localhost", with its key, written by openssl into `folder` as
    // "cert.pem" and "key.pem". A client that trusts cert.pem trusts the server.
    static bool makeCertificate(const QString &folder);

    // Adding a route for a method and path that already has one replaces it.
    void addRoute(const QByteArray &method, const QString &path, const HxTestHttpResponse &response);
    // The answers are used in turn; the last one repeats.
    void addRoute(const QByteArray &method, const QString &path, const QList<HxTestHttpResponse> &responses);
    void addHandler(const QByteArray &method, const QString &path, Handler handler);
    void removeRoute(const QByteArray &method, const QString &path);
    void clearRoutes();

    // The requests received so far, oldest first. The (method, path) forms
    // select with the same matching rules as routes.
    QList<HxTestHttpRequest> requests() const;
    QList<HxTestHttpRequest> requests(const QByteArray &method, const QString &path) const;
    int requestCount() const;
    int requestCount(const QByteArray &method, const QString &path) const;
    HxTestHttpRequest lastRequest() const;
    void clearRequests();
    // Spins the test thread's event loop until at least `count` requests
    // (counting from the last clearRequests()) have come in.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // TCP connections accepted since start; with keep-alive this stays below
    // the request count.
    int connectionCount() const;
    // Request bodies longer than this are counted and digested as they
    // stream in, but not kept (64 MiB by default), so a test may send
    // gigabytes without the server holding them.
    void setBodyLimit(qint64 bytes);
    qint64 bodyLimit() const;

Q_SIGNALS:
    // Emitted on the test thread (queued) for each complete request.
    void requestReceived(const HxTestHttpRequest &request);

private:
    const std::unique_ptr<HxTestHttpServerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxTestHttpServer)
};
