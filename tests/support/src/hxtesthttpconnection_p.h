#pragma once

#include "hxtesthttprequest.h"
#include "hxtesthttpresponse.h"

#include <QCryptographicHash>
#include <QObject>

class QTcpSocket;
class HxTestHttpServerPrivate;

// One accepted TCP connection, living on the server thread: reads requests
// one after the other and writes each answer in slices as the socket drains,
// so a body of tens of megabytes never holds the thread for long.
class HxTestHttpConnection : public QObject
{
    Q_OBJECT

public:
    HxTestHttpConnection(qintptr socketDescriptor, HxTestHttpServerPrivate *server, QObject *parent);

private:
    enum class State {
        Head,
        Body,
        ChunkSize,
        ChunkData,
        ChunkTrailer,
        Answering,
        // Closing, stalled on purpose, or after a broken request: reads nothing more.
        Silent
    };

    void readInput();
    bool parseStep();
    bool parseHead();
    bool parseChunkSize();
    bool parseChunkTrailer();
    bool readBodyBytes();
    void startBody();
    void finishRequest();
    void fail(int status, const QByteArray &why);
    void answer();
    void writeBody();
    void finishAnswer();
    QByteArray headerBlock() const;
    bool requestWantsClose() const;
    bool bodyAllowed() const;

    int available() const { return m_buffer.size() - m_offset; }
    const char *input() const { return m_buffer.constData() + m_offset; }
    void consume(int bytes) { m_offset += bytes; }

    QTcpSocket *m_socket;
    HxTestHttpServerPrivate *m_server;
    quint64 m_connectionId = 0;

    State m_state = State::Head;
    QByteArray m_buffer;
    int m_offset = 0; // start of the unread input in m_buffer
    HxTestHttpRequest m_request;
    qint64 m_remaining = 0; // body or chunk bytes still to read
    bool m_chunkEndPending = false; // the CRLF after a chunk's data
    QCryptographicHash m_bodyHash {QCryptographicHash::Md5};
    qint64 m_bodyLimit = 0; // longer bodies are not kept

    HxTestHttpResponse m_response;
    bool m_closeAfter = false;
    qint64 m_sent = 0; // body bytes written
    qint64 m_limit = 0; // body bytes to write before stopping
};
