/*
 * Plays the server side of a classroom for client tests: a web API that answers with canned JSON
 * and an MQTT broker on which room messages appear. A test registers answers by method and path; a
 * request is answered by the HTTP server, whose signal then leads to confirm(), which may publish
 * a follow-up message to the room topic. The routes list holds only those answers that have such a
 * follow-up. start() must succeed first, since the publisher needs the broker's port to be open.
 */
#include "hxtestclassroomserver.h"

#include <QJsonDocument>
#include <QRandomGenerator>

// Paths are kept without a leading slash; it is added when they are registered or compared with a
// request.
struct HxTestClassroomServer::Route
{
    QByteArray method;
    QString path;
    QString messagePath;
    Confirmation confirmation;
};

// The upper bound is exclusive, so the topic runs from room/100000 to room/999998.
HxTestClassroomServer::HxTestClassroomServer(QObject *parent)
    : QObject(parent)
    , m_publisher(QStringLiteral("classroom-server"))
    , m_roomTopic(QStringLiteral("room/%1").arg(QRandomGenerator::global()->bounded(100000, 999999)))
{
    connect(&m_http, &HxTestHttpServer::requestReceived, this, &HxTestClassroomServer::confirm);
}

// The publisher leaves first, while the broker is still there to take its disconnect.
HxTestClassroomServer::~HxTestClassroomServer()
{
    m_publisher.disconnectFromBroker();
    m_http.stop();
    m_broker.stop();
}

bool HxTestClassroomServer::start()
{
    if (!m_broker.start()) {
        m_error = QStringLiteral("broker: ") + m_broker.errorString();
        return false;
    }
    if (!m_http.start()) {
        m_error = QStringLiteral("the web API did not start");
        return false;
    }
    if (m_publisher.connectToBroker(m_broker.anonymousPort()) != 0) {
        m_error = QStringLiteral("publisher: ") + m_publisher.errorString();
        return false;
    }
    return true;
}

QString HxTestClassroomServer::errorString() const
{
    return m_error;
}

HxTestHttpServer &HxTestClassroomServer::http()
{
    return m_http;
}

HxTestBroker &HxTestClassroomServer::broker()
{
    return m_broker;
}

QUrl HxTestClassroomServer::webBaseUrl() const
{
    return m_http.url(QStringLiteral("/"));
}

quint16 HxTestClassroomServer::brokerPort() const
{
    return m_broker.anonymousPort();
}

QString HxTestClassroomServer::roomTopic() const
{
    return m_roomTopic;
}

HxTestHttpResponse HxTestClassroomServer::envelope(const QJsonValue &data, int code, const QString &msg)
{
    return HxTestHttpResponse::json(QJsonObject {{"code", code}, {"msg", msg}, {"data", data}});
}

void HxTestClassroomServer::answer(const QByteArray &method, const QString &path, const QJsonValue &data)
{
    answer(method, path, envelope(data));
}

// Replaces what was set for this method and path, including a follow-up message from
// answerThenPublish(). The loop runs backwards so that removing an entry does not shift those
// still to be looked at.
void HxTestClassroomServer::answer(const QByteArray &method, const QString &path,
                                   const HxTestHttpResponse &response)
{
    for (int i = m_routes.size() - 1; i >= 0; --i) {
        if (m_routes.at(i)->method == method && m_routes.at(i)->path == path)
            m_routes.removeAt(i);
    }
    m_http.addRoute(method, QLatin1Char('/') + path, response);
}

void HxTestClassroomServer::answerThenPublish(const QByteArray &method, const QString &path,
                                              const QString &messagePath, Confirmation confirmation)
{
    // Must come before the append: answer() removes routes with the same method and path, and
    // would remove the new one as well. It also keeps such routes unique, so confirm() can stop at
    // the first match.
    answer(method, path, QJsonObject());
    m_routes.append(std::make_shared<Route>(Route {method, path, messagePath, std::move(confirmation)}));
}

// Runs on the test thread after the answer has gone out.
void HxTestClassroomServer::confirm(const HxTestHttpRequest &request)
{
    for (const auto &route : qAsConst(m_routes)) {
        if (route->method != request.method || QLatin1Char('/') + route->path != request.path)
            continue;
        // A body that is not a JSON object reaches the callback as an empty object. An empty
        // object coming back means that nothing is published.
        const QJsonObject data = route->confirmation(QJsonDocument::fromJson(request.body).object());
        if (!data.isEmpty())
            publish(route->messagePath, data);
        return;
    }
}

bool HxTestClassroomServer::publish(const QString &messagePath, const QJsonObject &data)
{
    return publishRaw(
        QJsonDocument(QJsonObject {{"path", messagePath}, {"data", data}}).toJson(QJsonDocument::Compact));
}

bool HxTestClassroomServer::publishRaw(const QByteArray &payload)
{
    // Reconnects on demand, for a test that stopped and started the broker itself.
    if (!m_publisher.isConnected())
        m_publisher.connectToBroker(m_broker.anonymousPort());
    return m_publisher.publish(m_roomTopic, payload, 1);
}

// One entry per matching request; a body that is not a JSON object yields an empty entry, so
// positions still match the requests.
QList<QJsonObject> HxTestClassroomServer::bodies(const QByteArray &method, const QString &path) const
{
    QList<QJsonObject> result;
    const QList<HxTestHttpRequest> requests = m_http.requests(method, QLatin1Char('/') + path);
    for (const HxTestHttpRequest &request : requests)
        result << QJsonDocument::fromJson(request.body).object();
    return result;
}

bool HxTestClassroomServer::restartBroker()
{
    m_broker.kill();
    // The publisher has to notice the loss before the broker returns, or it could still hold the
    // dead connection for a live one.
    m_publisher.waitForDisconnected();
    if (!m_broker.restart())
        return false;
    return m_publisher.connectToBroker(m_broker.anonymousPort()) == 0;
}
