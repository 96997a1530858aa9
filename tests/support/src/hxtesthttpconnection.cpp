/*
 * Serves one HTTP/1.x client connection, plain or TLS, for the test server. Incoming bytes gather
 * in a buffer and a state machine takes them through head and body, with or without chunks, to a
 * complete request; the server object supplies the response, which writeBody() then sends in steps
 * as the socket drains. Only one request is handled at a time, and after a kept-alive answer the
 * parser starts again with what is already buffered. Responses can also misbehave on purpose: come
 * late, stall, break off or never arrive. The object deletes itself when the socket disconnects.
 */
#include "hxtesthttpconnection_p.h"

#include "hxtesthttpserver_p.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Enough to keep the loopback socket busy; small enough that a 50 MB body
// goes out in many short steps.
const qint64 writeHighWater = 1024 * 1024;
const qint64 writeSlice = 256 * 1024;
// Tested only while the end of the head is still missing, to bound what a client can make us
// buffer.
const int maxHeadSize = 64 * 1024;

QByteArray standardReason(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Keeps the status line complete for codes that are not listed; a response can also bring its
    // own reason.
    default: return "Status";
    }
}

} // namespace

HxTestHttpConnection::HxTestHttpConnection(
    qintptr socketDescriptor, HxTestHttpServerPrivate *server, QObject *parent)
    : QObject(parent)
    , m_socket(nullptr)
    , m_server(server)
{
    QList<QSslCertificate> chain;
    QSslKey key;
    {
        // The certificate data is shared with the server object, so it is copied under its mutex,
        // and the lock is released before any socket work.
        QMutexLocker locker(&server->mutex);
        chain = server->tlsChain;
        key = server->tlsKey;
    }
    // Having a certificate chain is what turns TLS on for the connection.
    if (chain.isEmpty()) {
        m_socket = new QTcpSocket(this);
        m_socket->setSocketDescriptor(socketDescriptor);
    } else {
        // readyRead then brings the decrypted bytes; writes are encrypted.
        auto *tls = new QSslSocket(this);
        tls->setSocketDescriptor(socketDescriptor);
        tls->setLocalCertificateChain(chain);
        tls->setPrivateKey(key);
        // Clients are not asked for a certificate.
        tls->setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->startServerEncryption();
        m_socket = tls;
    }
    // Headers and body go out as separate writes: without this, Nagle's rule
    // holds the body back for the client's delayed acknowledgement (~40 ms a
    // response), which slowed clients such as curl but not Qt's.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_connectionId = server->connectionOpened();
    connect(m_socket, &QTcpSocket::readyRead, this, &HxTestHttpConnection::readInput);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HxTestHttpConnection::writeBody);
    // Deferred, because the signal can arrive while one of this object's own methods is still on
    // the stack.
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes that arrived before readyRead was connected would otherwise wait for the next signal,
    // which may not come.
    readInput();
}

void HxTestHttpConnection::readInput()
{
    // While an answer is going out, later (pipelined) requests wait in the
    // socket; finishAnswer() comes back here.
    if (m_state == State::Answering || m_state == State::Silent)
        return;
    // Parsing only moves the offset forward; the used bytes are cut off here once per read, which
    // saves shifting the buffer after each step.
    if (m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer += m_socket->readAll();
    // One read can hold several parts of a request, so steps run until one needs more bytes or the
    // request is done.
    while (parseStep()) { }
}

// One step of the request parser; false when it needs more input or the
// request is complete.
bool HxTestHttpConnection::parseStep()
{
    switch (m_state) {
    case State::Head: return parseHead();
    case State::Body: return readBodyBytes();
    case State::ChunkSize: return parseChunkSize();
    case State::ChunkData: return readBodyBytes();
    case State::ChunkTrailer: return parseChunkTrailer();
    case State::Answering:
    case State::Silent: return false;
    }
    return false;
}

bool HxTestHttpConnection::parseHead()
{
    // Tolerate the stray CRLF some clients put between requests.
    while (available() >= 2 && input()[0] == '\r' && input()[1] == '\n')
        consume(2);
    const int end = m_buffer.indexOf("\r\n\r\n", m_offset);
    // The head is parsed only as a whole; until the blank line arrives nothing is consumed, and
    // the next read searches again.
    if (end < 0) {
        if (available() > maxHeadSize)
            fail(431, "request head too large");
        return false;
    }
    const QByteArray head = m_buffer.mid(m_offset, end - m_offset);
    // Skips the head and its four closing bytes; what follows is the body or the next request.
    consume(end + 4 - m_offset);

    // Splitting at the line feed leaves a carriage return on each line, which trimming removes.
    QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.takeFirst().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/")) {
        fail(400, "bad request line");
        return false;
    }
    m_request = HxTestHttpRequest();
    m_request.method = requestLine.at(0);
    m_request.httpVersion = requestLine.at(2);
    for (const QByteArray &line : qAsConst(lines)) {
        const int colon = line.indexOf(':');
        // Refuses a line without a colon as well as one with an empty name.
        if (colon <= 0) {
            fail(400, "bad header line");
            return false;
        }
        m_request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }

    QByteArray target = requestLine.at(1);
    // Clients that talk to a proxy send the whole URL as target. It is reduced to the usual form:
    // path /a with query b=1 becomes "/a?b=1".
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const QUrl absolute = QUrl::fromEncoded(target);
        target = absolute.path(QUrl::FullyEncoded).toLatin1();
        if (absolute.hasQuery())
            target += '?' + absolute.query(QUrl::FullyEncoded).toLatin1();
    }
    const int hash = target.indexOf('#');
    if (hash >= 0)
        target.truncate(hash);
    // The split comes before percent-decoding, so an encoded question mark stays in the path:
    // "/a%3Fb?c=1" gives the path "/a?b" and the query "c=1".
    const int question = target.indexOf('?');
    m_request.rawPath = question < 0 ? target : target.left(question);
    m_request.rawQuery = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
    m_request.path = QUrl::fromPercentEncoding(m_request.rawPath);
    m_request.query = QUrlQuery(m_request.rawQuery);

    // Needed for requests without a body too, since finishRequest() takes the hash result in any
    // case.
    startBody();
    bool hasBody = false;
    // Chunked coding is looked at first and wins over a Content-Length, as HTTP demands.
    if (m_request.header("Transfer-Encoding").toLower().contains("chunked")) {
        m_state = State::ChunkSize;
        m_chunkEndPending = false;
        hasBody = true;
    } else if (m_request.hasHeader("Content-Length")) {
        bool ok = false;
        m_remaining = m_request.header("Content-Length").toLongLong(&ok);
        if (!ok || m_remaining < 0) {
            fail(400, "bad Content-Length");
            return false;
        }
        // Capped: a lying Content-Length must not reserve gigabytes.
        if (m_remaining <= m_bodyLimit)
            m_request.body.reserve(int(qMin<qint64>(m_remaining, 64 * 1024 * 1024)));
        hasBody = m_remaining > 0;
        m_state = State::Body;
    }
    // No further bytes may ever come for such a request, so it is completed here and not left to
    // the body step.
    if (!hasBody) {
        finishRequest();
        return false;
    }
    // A client that sent Expect holds its body back until it sees this interim answer or loses
    // patience. It goes out only after the head has passed the checks above.
    if (m_request.header("Expect").toLower() == "100-continue" && m_request.httpVersion == "HTTP/1.1")
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
}

// The limit is read once per request, so a change during an upload affects only later requests.
void HxTestHttpConnection::startBody()
{
    m_bodyHash.reset();
    m_bodyLimit = m_server->bodyLimitNow();
}

// Hash and size cover all bytes, but the body is kept only up to the limit. With a limit of 10 and
// two chunks of 8, the first is stored; the second brings the size to 16, so the stored part is
// dropped, while size and MD5 still describe all 16 bytes.
bool HxTestHttpConnection::readBodyBytes()
{
    const int count = int(qMin<qint64>(m_remaining, available()));
    m_bodyHash.addData(input(), count);
    m_request.bodySize += count;
    if (m_request.bodySize <= m_bodyLimit)
        m_request.body.append(input(), count);
    else if (!m_request.body.isEmpty())
        m_request.body = QByteArray();
    consume(count);
    m_remaining -= count;
    if (m_remaining > 0)
        return false;
    // The end of a chunk is not the end of the body; the size line of the next one decides that.
    if (m_state == State::ChunkData) {
        m_chunkEndPending = true;
        m_state = State::ChunkSize;
        return true;
    }
    finishRequest();
    return false;
}

bool HxTestHttpConnection::parseChunkSize()
{
    // The line break that closes a chunk may arrive in a later read than its data, so the flag
    // remembers that it is still due.
    if (m_chunkEndPending) {
        if (available() < 2)
            return false;
        if (input()[0] != '\r' || input()[1] != '\n') {
            fail(400, "chunk data not followed by CRLF");
            return false;
        }
        consume(2);
        m_chunkEndPending = false;
    }
    const int end = m_buffer.indexOf("\r\n", m_offset);
    if (end < 0) {
        if (available() > 1024)
            fail(400, "chunk size line too long");
        return false;
    }
    QByteArray line = m_buffer.mid(m_offset, end - m_offset);
    consume(end + 2 - m_offset);
    // Sizes are hexadecimal and may carry an extension, which is ignored: "1a;x=y" means 26 bytes.
    const int extension = line.indexOf(';');
    if (extension >= 0)
        line.truncate(extension);
    bool ok = false;
    const qint64 size = line.trimmed().toLongLong(&ok, 16);
    if (!ok || size < 0) {
        fail(400, "bad chunk size");
        return false;
    }
    m_remaining = size;
    // A chunk of size zero ends the data; only trailer lines and a blank line follow.
    m_state = size == 0 ? State::ChunkTrailer : State::ChunkData;
    return true;
}

// Takes one line per call; the first empty one completes the request.
bool HxTestHttpConnection::parseChunkTrailer()
{
    const int end = m_buffer.indexOf("\r\n", m_offset);
    if (end < 0)
        return false;
    const QByteArray line = m_buffer.mid(m_offset, end - m_offset);
    consume(end + 2 - m_offset);
    if (!line.isEmpty())
        return true; // trailer fields are not kept
    finishRequest();
    return false;
}

void HxTestHttpConnection::finishRequest()
{
    // Set before the response is asked for, so that input arriving from now on stays in the socket
    // until the answer is out.
    m_state = State::Answering;
    m_request.bodyMd5 = m_bodyHash.result();
    m_request.receivedAt = QDateTime::currentDateTimeUtc();
    m_request.receivedMs = m_server->elapsedMs();
    m_request.connectionId = m_connectionId;
    m_response = m_server->respond(m_request);
    // A redirect with a status outside 300 to 399 would not be followed: 200 becomes 302, while
    // 307 stays.
    if (!m_response.redirectTo.isEmpty() && (m_response.status < 300 || m_response.status > 399))
        m_response.status = 302;
    // The timer is bound to this object, so it does not fire if the client disconnects and the
    // connection is deleted during the delay.
    if (m_response.delayMs > 0)
        QTimer::singleShot(m_response.delayMs, this, &HxTestHttpConnection::answer);
    else
        answer();
}

// For requests that cannot be parsed; they never reach the server's respond(). Where the next
// request would begin is unknown, so the connection is closed and later input ignored. The length
// counts the line feed after the text.
void HxTestHttpConnection::fail(int status, const QByteArray &why)
{
    qCWarning(lcTestHttp) << "connection" << m_connectionId << "answers" << status << why;
    m_state = State::Silent;
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + standardReason(status)
        + "\r\nContent-Length: " + QByteArray::number(why.size() + 1) + "\r\nConnection: close\r\n\r\n" + why
        + '\n');
    // Closes only after the pending bytes have been written, so the client still gets the message.
    m_socket->disconnectFromHost();
}

// HTTP/1.0 closes unless keep-alive is asked for; HTTP/1.1 stays open unless close is asked for.
bool HxTestHttpConnection::requestWantsClose() const
{
    const QByteArray connection = m_request.header("Connection").toLower();
    if (m_request.httpVersion == "HTTP/1.0")
        return !connection.contains("keep-alive");
    return connection.contains("close");
}

bool HxTestHttpConnection::bodyAllowed() const
{
    const int status = m_response.status;
    return m_request.method != "HEAD" && status >= 200 && status != 204 && status != 304;
}

// Content-Length, Connection and Location set by the response take precedence over the generated
// ones. The generated length is that of the full body, even for HEAD or when the answer will be
// cut short: with 1000 bytes and closeAfterBytes 300, the client is promised 1000 and can tell
// that 700 are missing.
QByteArray HxTestHttpConnection::headerBlock() const
{
    const HxTestHttpResponse &response = m_response;
    QByteArray block = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + (response.reason.isEmpty() ? standardReason(response.status) : response.reason) + "\r\n";
    bool hasLength = false;
    bool hasConnection = false;
    bool hasLocation = false;
    for (const auto &header : response.headers) {
        block += header.first + ": " + header.second + "\r\n";
        hasLength |= header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        hasConnection |= header.first.compare("Connection", Qt::CaseInsensitive) == 0;
        hasLocation |= header.first.compare("Location", Qt::CaseInsensitive) == 0;
    }
    if (!response.redirectTo.isEmpty() && !hasLocation)
        block += "Location: " + QUrl(response.redirectTo).toEncoded() + "\r\n";
    const int status = response.status;
    if (response.chunked)
        block += "Transfer-Encoding: chunked\r\n";
    else if (!hasLength && status >= 200 && status != 204 && status != 304)
        block += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!hasConnection)
        block += m_closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    return block + "\r\n";
}

void HxTestHttpConnection::answer()
{
    const HxTestHttpResponse &response = m_response;
    // Without headers nothing at all is sent: the connection closes at once if closeAfterBytes is
    // set, and otherwise stays open without a word.
    if (!response.sendHeaders) {
        m_state = State::Silent;
        if (response.closeAfterBytes >= 0)
            m_socket->disconnectFromHost();
        return;
    }
    // Has to be settled before headerBlock(), which announces it in the Connection header.
    m_closeAfter = requestWantsClose() || response.closeAfterBytes >= 0
        || response.header("Connection").toLower().contains("close");
    m_sent = 0;
    // The number of body bytes that will really go out: the smallest of the body size, the stall
    // point and the close point.
    m_limit = bodyAllowed() ? response.body.size() : 0;
    if (response.stallAfterBytes >= 0)
        m_limit = qMin(m_limit, response.stallAfterBytes);
    if (response.closeAfterBytes >= 0)
        m_limit = qMin(m_limit, response.closeAfterBytes);
    m_socket->write(headerBlock());
    writeBody();
}

// Called once by answer() and then each time the socket has written something. It tops up the
// socket's queue to about 1 MiB and returns, so a large body neither blocks the thread nor is
// queued whole.
void HxTestHttpConnection::writeBody()
{
    // The socket also reports bytes written after an answer has ended; those reports must not
    // finish it again.
    if (m_state != State::Answering)
        return;
    const HxTestHttpResponse &response = m_response;
    while (m_sent < m_limit && m_socket->bytesToWrite() < writeHighWater) {
        const qint64 size
            = qMin<qint64>(m_limit - m_sent, response.chunked ? response.chunkSize : writeSlice);
        // The size line is hexadecimal, so 4096 bytes are announced as "1000". The last chunk is
        // shorter if the limit is not a multiple of the chunk size.
        if (response.chunked)
            m_socket->write(QByteArray::number(size, 16) + "\r\n");
        m_socket->write(response.body.constData() + m_sent, size);
        if (response.chunked)
            m_socket->write("\r\n");
        m_sent += size;
    }
    if (m_sent == m_limit)
        finishAnswer();
}

void HxTestHttpConnection::finishAnswer()
{
    const HxTestHttpResponse &response = m_response;
    // If both are set, the point reached first decides, and a tie goes to the stall: stall at 100
    // and close at 200 stays open, while stall at 200 and close at 100 disconnects.
    const bool stall = response.stallAfterBytes >= 0
        && (response.closeAfterBytes < 0 || response.stallAfterBytes <= response.closeAfterBytes);
    if (stall) {
        // The connection stays open and quiet until the client gives up.
        m_state = State::Silent;
        return;
    }
    if (response.closeAfterBytes >= 0) {
        m_state = State::Silent;
        m_socket->disconnectFromHost();
        return;
    }
    // Reached only by answers that were neither stalled nor broken off, so a client of those never
    // sees the final chunk and knows that the body is incomplete.
    if (response.chunked && bodyAllowed())
        m_socket->write("0\r\n\r\n");
    if (m_closeAfter) {
        m_state = State::Silent;
        m_socket->disconnectFromHost();
        return;
    }
    m_state = State::Head;
    m_response = HxTestHttpResponse();
    // Queued because this can run inside readInput()'s own parsing loop; a direct call would nest
    // one level deeper with each pipelined request. The call is needed even without new input, as
    // the next request may already be in the buffer.
    QMetaObject::invokeMethod(this, &HxTestHttpConnection::readInput, Qt::QueuedConnection);
}
