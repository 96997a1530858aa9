#pragma once

#include "hxtestbroker.h"
#include "hxtesthttpserver.h"
#include "hxtestmqttclient.h"

#include <QJsonObject>
#include <QJsonValue>
#include <functional>
#include <memory>

// The classroom server as the teacher's classroom tools meet it: a web API
// that answers in the {"code", "msg", "data"} envelope, and a room topic on a
// real broker where the server publishes {"path": "live/...", "data": ...}
// messages. Routes can confirm what they were asked the way the real server
// does: first the HTTP answer, then the "live/..." message to the room.
//
// Point the code under test at it with HX_WEB_BASE_URL = webBaseUrl(), and
// HxMqttService at 127.0.0.1:brokerPort() with roomTopic() subscribed.
class HxTestClassroomServer : public QObject
{
    Q_OBJECT

public:
    // Builds the confirming message's "data" from the request's JSON body
    // (an empty object for a body that is not one); return an empty object
    // to publish nothing for this request.
    using Confirmation = std::function<QJsonObject(const QJsonObject &body)>;

    explicit HxTestClassroomServer(QObject *parent = nullptr);
    ~HxTestClassroomServer() override;

    // Starts the broker and the web API and connects the server's publisher.
    bool start();
    QString errorString() const;

    HxTestHttpServer &http();
    HxTestBroker &broker();
    QUrl webBaseUrl() const;
    quint16 brokerPort() const;
    QString roomTopic() const;

    static HxTestHttpResponse envelope(const QJsonValue &data, int code = 200,
                                       const QString &msg = QString());

    // `path` as the code under test names it ("api/v1/topic"), without the
    // leading slash; replaces an earlier route of that method and path.
    void answer(const QByteArray &method, const QString &path, const QJsonValue &data);
    void answer(const QByteArray &method, const QString &path, const HxTestHttpResponse &response);
    // Answers {"code": 200, "data": {}} and then publishes the confirmation
    // under messagePath.
    void answerThenPublish(const QByteArray &method, const QString &path, const QString &messagePath,
                           Confirmation confirmation);

    // A message to the room as the server relays it (a student's answer).
    bool publish(const QString &messagePath, const QJsonObject &data);
    // Raw bytes to the room, for malformed messages.
    bool publishRaw(const QByteArray &payload);

    // The JSON bodies of the requests received on that route, oldest first.
    QList<QJsonObject> bodies(const QByteArray &method, const QString &path) const;
    // Brings the broker down hard and up again on the same port, and
    // reconnects the server's publisher.
    bool restartBroker();

private:
    void confirm(const HxTestHttpRequest &request);

    struct Route;
    HxTestBroker m_broker;
    HxTestHttpServer m_http;
    HxTestMqttClient m_publisher;
    QString m_roomTopic;
    QString m_error;
    QList<std::shared_ptr<Route>> m_routes;
};
