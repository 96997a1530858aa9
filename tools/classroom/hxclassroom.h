#pragma once

#include "hxclassroombroker.h"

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
// signatures, mosquitto (signed-in clients only, whose user is the client id
// and whose password is "bearer " + token, each with the rights of its role),
// nginx-rtmp for the stream, and the server's own MQTT messages on
// sys_<room> and chat_<room>. The lesson's routes (chat history,
// announcements, questions, hands up, calls, draws, sign-ins, answer
// sheets, appraisals, promotion) answer with demo data and confirm on MQTT
// what a classroom server confirms.
//
// The room's pusher is whoever publishes its stream: nginx-rtmp tells the
// stack of each publish (the push address carries a key per client), so a
// live handed over between two teachers moves to the new one, and a pusher
// whose stream ends without coming back is cleared.
class HxClassroom : public QObject
{
    Q_OBJECT

public:
    HxClassroom(const QString &teacher, const QString &passCode, QObject *parent = nullptr);
    ~HxClassroom() override;

    // Another teacher account of the same room; before start().
    void addTeacher(const QString &teacher, const QString &passCode);
    // How long a pusher whose stream ended may take to publish again
    // (a reconnection) before the room forgets it.
    static constexpr int PusherGraceMs = 10000;

    bool start();
    QString errorString() const { return m_error; }
    // Settings for the client: web API base URL, broker host, the proxy
    // that catches the made-up storage host.
    QString webBaseUrl() const;
    QString proxyUrl() const;
    QString room() const { return m_room; }
    quint16 brokerPort() const { return m_broker.port(); }
    HxClassroomBroker &broker() { return m_broker; }

    // The demo students of the room: they may join its broker with their
    // id and password (a simulated student does).
    struct Student
    {
        QString id;
        QString nickname;
        QString password;
    };
    QList<Student> students() const { return m_students; }
    // The call the server knows of: a student on stage, or none.
    QString studentOnStage() const;
    // Every call report (set_call) so far, oldest first.
    QList<QJsonObject> callReports() const;
    // The MQTT topic of the RTC signalling server: the address the client
    // finds for HX_RTC_SERVER_HOST ("127.0.0.1").
    QString rtcTopic() const;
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
    HxTestHttpResponse members() const;
    HxTestHttpResponse rtmpNotice(const HxTestHttpRequest &request);
    // The routes of a lesson in progress (hxclassroomlesson.cpp); called with
    // the lock held. A 404 envelope for a path no route serves, 405 for a
    // known path asked with another method.
    HxTestHttpResponse lesson(const QByteArray &method, const QString &path, const HxTestHttpRequest &request,
                              const QJsonObject &body, const QString &uuid);
    HxTestHttpResponse userApi(const HxTestHttpRequest &request, const QString &uuid);
    void initLessonData();
    void publishChatLater(const QString &path, const QJsonObject &data);
    // The server's MQTT client: chat kept for the history, RTC signalling
    // (hxclassroomrtc.cpp).
    void serverMessage(const HxTestMqttMessage &message);
    void rtcMessage(const QJsonObject &message);
    // Connects the server's client and subscribes to what it listens to.
    bool connectServer();
    void toMember(const QString &member, const QString &path, QJsonObject data);
    // Called with the lock held.
    void setPusher(const QString &uuid);
    void forgetPusherLater(const QString &uuid);
    HxTestHttpResponse storage(const HxTestHttpRequest &request);
    QJsonObject config() const;
    HxTestHttpResponse roomFiles(const QByteArray &method, const QString &path, const QJsonObject &body);
    HxTestHttpResponse convert(const HxTestHttpRequest &request) const;
    // The demo document, converted, in storage and on the room's list.
    bool addDemoDocument();
    // Queued to this object's thread: the handlers run on the server's.
    void publishLater(const QString &path, const QJsonObject &data);
    void addBrokerUser(const QString &user, const QString &password, HxClassroomBroker::Role role);

    const QString m_teacher;
    QHash<QString, QString> m_passCodes; // teacher -> pass code
    const QString m_room = QStringLiteral("100001");
    const QString m_bucket = QStringLiteral("classroom");
    const QString m_endPoint = QStringLiteral("oss.classroom.invalid");
    const QString m_accessId;
    const QString m_accessSecret;
    HxTestHttpServer m_http;
    HxClassroomBroker m_broker;
    const QString m_serverPassword;
    HxTestRtmpServer m_rtmp;
    HxTestMqttClient m_server;
    QString m_error;

    mutable QMutex m_mutex;
    QHash<QString, QString> m_tokens; // token -> client id
    QHash<QString, QString> m_nicknames; // client id -> nickname
    QHash<QString, QString> m_pushKeys; // push key -> client id
    QString m_publisher; // the client whose stream nginx-rtmp relays now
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

    // The lesson's state, under m_mutex.
    QList<Student> m_students;
    int m_handsup = 0;
    QJsonObject m_onStage; // {"student_uuid", "student_nickname"} while a call runs
    QList<QJsonObject> m_callReports;
    int m_bannedTime = 0;
    int m_isAsk = 1;
    QHash<QString, int> m_speaking; // student id -> speaking_status
    QHash<QString, int> m_ousted; // student id -> enabled
    QJsonArray m_announcements;
    QJsonArray m_questions;
    QJsonArray m_history; // getChats records, oldest first
    int m_nextMessageId = 1000;
    QJsonObject m_operation;
    bool m_lotteryActive = false;
    int m_lotteryRounds = 0;
    QJsonArray m_lotteryWinners;
    QJsonObject m_topic;
    int m_nextTopicId = 1;
    bool m_signActive = false;
    int m_signRounds = 0;
    QString m_lastAppraise;

    // The RTC signalling of the room's call, on the main thread: who joined,
    // and the publishers' offers, kept until the other side subscribes.
    struct RtcPeer
    {
        QString id;
        QString offer;
    };
    RtcPeer m_rtcTeacher;
    RtcPeer m_rtcStudent;
};
