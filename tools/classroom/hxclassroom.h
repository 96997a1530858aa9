#pragma once

#include <hxtestbroker.h>
#include <hxtesthttpserver.h>
#include <hxtestmqttclient.h>
#include <hxtestrtmpserver.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QTemporaryDir>

// The server side of one demo classroom on loopback: the web API in its
// envelope {"code", "msg", "data"}, object storage that checks request
// signatures, mosquitto (password listener for signed-in clients, whose user
// is the client id and whose password is "bearer " + token), nginx-rtmp for
// the stream, and the server's own MQTT messages on sys_<room>.
class HxClassroom : public QObject
{
    Q_OBJECT

public:
    HxClassroom(const QString &teacher, const QString &passCode, QObject *parent = nullptr);

    bool start();
    QString errorString() const { return m_error; }
    // Settings for the client: web API base URL, broker host, the proxy
    // that catches the made-up storage host.
    QString webBaseUrl() const;
    QString proxyUrl() const;
    QString room() const { return m_room; }
    // The document-conversion service (HTTPS, a certificate made at start)
    // and the CA file that trusts it.
    QString convertHost() const;
    QString caFile() const { return m_certificates.filePath(QStringLiteral("cert.pem")); }

private:
    HxTestHttpResponse route(const HxTestHttpRequest &request);
    HxTestHttpResponse signIn(const QJsonObject &body);
    HxTestHttpResponse api(const HxTestHttpRequest &request, const QString &uuid);
    HxTestHttpResponse roomStatus(const QString &path, const QJsonObject &body, const QString &uuid);
    HxTestHttpResponse contacts(const QJsonObject &body);
    HxTestHttpResponse storage(const HxTestHttpRequest &request);
    QJsonObject config() const;
    HxTestHttpResponse roomFiles(const QByteArray &method, const QString &path, const QJsonObject &body);
    HxTestHttpResponse convert(const HxTestHttpRequest &request) const;
    // The demo document, converted, in storage and on the room's list.
    bool addDemoDocument();
    // Queued to this object's thread: the handlers run on the server's.
    void publishLater(const QString &path, const QJsonObject &data);
    void addBrokerUserLater(const QString &user, const QString &password);

    const QString m_teacher;
    const QString m_passCode;
    const QString m_room = QStringLiteral("100001");
    const QString m_bucket = QStringLiteral("classroom");
    const QString m_endPoint = QStringLiteral("oss.classroom.invalid");
    const QString m_accessId;
    const QString m_accessSecret;
    HxTestHttpServer m_http;
    HxTestBroker m_broker;
    HxTestRtmpServer m_rtmp;
    HxTestMqttClient m_server;
    QString m_error;

    mutable QMutex m_mutex;
    QHash<QString, QString> m_tokens; // token -> client id
    QString m_nickname;
    QJsonObject m_roomInfo;
    int m_roomStatus = 1;
    int m_banned = 0;
    QJsonArray m_contacts;
    int m_nextContactId = 3;
    QMap<QString, QByteArray> m_objects;
    QJsonArray m_files;
    int m_nextFileId = 2;
    HxTestHttpServer m_convert;
    QTemporaryDir m_certificates;
    QByteArray m_pagesArchive;
};
