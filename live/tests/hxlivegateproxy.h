#pragma once

#include <hxtestutils.h>

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A TCP relay on a loopback port of its own that holds every connection it
// takes until open() is called, then relays it to the real server. It lets a
// test keep a client inside its connection set-up for as long as it likes.
// Runs on the test's thread.
class HxLiveGateProxy : public QObject
{
    Q_OBJECT

public:
    explicit HxLiveGateProxy(quint16 upstreamPort, QObject *parent = nullptr)
        : QObject(parent)
        , m_upstreamPort(upstreamPort)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &HxLiveGateProxy::take);
    }

    bool listen(quint16 port = 0)
    {
        return m_server.listen(QHostAddress::LocalHost, port ? port : hxtest::freeLoopbackPort());
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_taken; }

    void open()
    {
        m_open = true;
        for (QTcpSocket *client : qAsConst(m_held))
            relay(client);
        m_held.clear();
    }

private:
    void take()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            ++m_taken;
            client->setParent(this);
            if (m_open)
                relay(client);
            else
                m_held.append(client);
        }
    }

    void relay(QTcpSocket *client)
    {
        auto *upstream = new QTcpSocket(this);
        QPointer<QTcpSocket> downstream(client);
        connect(upstream, &QTcpSocket::connected, this, [upstream, downstream] {
            if (downstream)
                upstream->write(downstream->readAll());
        });
        connect(client, &QTcpSocket::readyRead, upstream, [upstream, downstream] {
            if (downstream && upstream->state() == QAbstractSocket::ConnectedState)
                upstream->write(downstream->readAll());
        });
        connect(upstream, &QTcpSocket::readyRead, client,
                [upstream, client] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
    }

    QTcpServer m_server;
    quint16 m_upstreamPort;
    bool m_open = false;
    int m_taken = 0;
    QList<QTcpSocket *> m_held;
};
