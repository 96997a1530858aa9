#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

class QJsonArray;
class QJsonObject;

// What HxTestHttpServer answers, and how badly it behaves while doing so.
//
// The fields are public so a test can build any answer; the with...() setters
// return the response so that one usually fits on one line:
//
//     server.addRoute("GET", "/slow", HxTestHttpResponse(200, "late").withDelay(300));
//     server.addRoute("GET", "/flaky", HxTestHttpResponse(503).repeated(4) << HxTestHttpResponse(200, "ok"));
//
// Byte counts for stalls and drops count body bytes after the headers, not
// counting chunk framing.
class HxTestHttpResponse
{
public:
    HxTestHttpResponse(int status = 200, const QByteArray &body = QByteArray(),
        const QByteArray &contentType = QByteArray());

    static HxTestHttpResponse json(const QJsonObject &object, int status = 200);
    static HxTestHttpResponse json(const QJsonArray &array, int status = 200);
    // 3xx with a Location header; a relative location is left relative.
    static HxTestHttpResponse redirect(const QString &location, int status = 302);
    // Reads the request, then closes the connection without a single byte.
    static HxTestHttpResponse hangUp();
    // Reads the request and never answers; the connection stays open.
    static HxTestHttpResponse noAnswer();

    // Replaces any header of that name (case-insensitive).
    HxTestHttpResponse &withHeader(const QByteArray &name, const QByteArray &value);
    // Adds one more header line, for headers that may repeat (Set-Cookie).
    HxTestHttpResponse &addHeader(const QByteArray &name, const QByteArray &value);
    HxTestHttpResponse &withReason(const QByteArray &reason);
    HxTestHttpResponse &withDelay(int ms);
    HxTestHttpResponse &withStallAfter(qint64 bodyBytes);
    HxTestHttpResponse &withCloseAfter(qint64 bodyBytes);
    HxTestHttpResponse &withChunked(int chunkSize = 16384);
    HxTestHttpResponse &withRedirect(const QString &location, int status = 302);

    QByteArray header(const QByteArray &name) const;
    // This response `times` times, for a route's sequence of answers.
    QList<HxTestHttpResponse> repeated(int times) const;

    int status = 200;
    // Empty: the standard phrase for the status.
    QByteArray reason;
    // Sent as given. Content-Length and Connection are added when missing;
    // a Content-Length given here is sent as is, even if it is a lie.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Wait this long after the request before answering (other connections
    // are served meanwhile).
    int delayMs = 0;
    // Send the headers and this many body bytes, then go silent with the
    // connection left open: for stall time-outs. -1: off.
    qint64 stallAfterBytes = -1;
    // Send the headers and this many body bytes, then close the connection.
    // -1: off.
    qint64 closeAfterBytes = -1;
    bool chunked = false;
    int chunkSize = 16384;
    // Non-empty: a redirect there (status becomes 302 unless it is a 3xx).
    QString redirectTo;
    // False together with closeAfterBytes or stallAfterBytes: not even the
    // headers are sent.
    bool sendHeaders = true;
};

Q_DECLARE_METATYPE(HxTestHttpResponse)
