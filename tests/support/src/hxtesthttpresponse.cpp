/*
 * Builds the scripted answers of the test HTTP server. The factories give common kinds of answer,
 * and the chainable setters change the object in place and return it. Nothing is sent here; the
 * fields only describe status, headers, body, delay and where the answer should stall or break
 * off.
 */
#include "hxtesthttpresponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

HxTestHttpResponse::HxTestHttpResponse(int status, const QByteArray &body, const QByteArray &contentType)
    : status(status)
    , body(body)
{
    if (!contentType.isEmpty())
        headers.append({ QByteArrayLiteral("Content-Type"), contentType });
}

HxTestHttpResponse HxTestHttpResponse::json(const QJsonObject &object, int status)
{
    return HxTestHttpResponse(status, QJsonDocument(object).toJson(QJsonDocument::Compact),
        QByteArrayLiteral("application/json; charset=utf-8"));
}

HxTestHttpResponse HxTestHttpResponse::json(const QJsonArray &array, int status)
{
    return HxTestHttpResponse(status, QJsonDocument(array).toJson(QJsonDocument::Compact),
        QByteArrayLiteral("application/json; charset=utf-8"));
}

HxTestHttpResponse HxTestHttpResponse::redirect(const QString &location, int status)
{
    return HxTestHttpResponse().withRedirect(location, status);
}

HxTestHttpResponse HxTestHttpResponse::hangUp()
{
    // Zero body bytes with the headers switched off asks for a close before anything is written;
    // noAnswer() sets the stall limit instead.
    HxTestHttpResponse response;
    response.sendHeaders = false;
    response.closeAfterBytes = 0;
    return response;
}

HxTestHttpResponse HxTestHttpResponse::noAnswer()
{
    HxTestHttpResponse response;
    response.sendHeaders = false;
    response.stallAfterBytes = 0;
    return response;
}

HxTestHttpResponse &HxTestHttpResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    // Drops every header of this name, whatever its case, so just the new value remains, now last
    // in the list. addHeader() keeps the old ones, as repeated headers such as Set-Cookie need.
    for (auto it = headers.begin(); it != headers.end();) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
    headers.append({ name, value });
    return *this;
}

HxTestHttpResponse &HxTestHttpResponse::addHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({ name, value });
    return *this;
}

HxTestHttpResponse &HxTestHttpResponse::withReason(const QByteArray &text)
{
    reason = text;
    return *this;
}

HxTestHttpResponse &HxTestHttpResponse::withDelay(int ms)
{
    delayMs = ms;
    return *this;
}

HxTestHttpResponse &HxTestHttpResponse::withStallAfter(qint64 bodyBytes)
{
    stallAfterBytes = bodyBytes;
    return *this;
}

HxTestHttpResponse &HxTestHttpResponse::withCloseAfter(qint64 bodyBytes)
{
    closeAfterBytes = bodyBytes;
    return *this;
}

HxTestHttpResponse &HxTestHttpResponse::withChunked(int size)
{
    chunked = true;
    // A chunk of size 0 marks the end of a chunked body in HTTP, so 0 and negative sizes become 1.
    chunkSize = qMax(1, size);
    return *this;
}

HxTestHttpResponse &HxTestHttpResponse::withRedirect(const QString &location, int redirectStatus)
{
    // Kept apart from the header list, so header("Location") does not find it.
    redirectTo = location;
    status = redirectStatus;
    return *this;
}

QByteArray HxTestHttpResponse::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

QList<HxTestHttpResponse> HxTestHttpResponse::repeated(int times) const
{
    // With times at 0 or below the list is empty, which addRoute() takes as a request to remove
    // the route.
    QList<HxTestHttpResponse> list;
    for (int i = 0; i < times; ++i)
        list.append(*this);
    return list;
}
