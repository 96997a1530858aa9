#pragma once

#include <hxtestprocess.h>

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

// The classroom's MQTT broker (mosquitto) as a classroom server runs it:
// one loopback listener for signed-in users only, an access list per user,
// and persistence, so that a restart keeps every session, subscription and
// queued QoS 1/2 message.
//
// Users and their rights change while it runs (every sign-in adds one):
// the password and access files are rewritten and the broker reloads them
// on SIGHUP, without dropping anybody's connection.
class HxClassroomBroker : public QObject
{
    Q_OBJECT

public:
    // What a user may do on the room's topics.
    enum class Role { Server, Teacher, Student };

    HxClassroomBroker(const QString &room, QObject *parent = nullptr);
    ~HxClassroomBroker() override;

    // Adds or replaces a user; takes effect at once when the broker runs.
    bool setUser(const QString &name, const QString &password, Role role);
    // The topic of the RTC signalling server: teachers and students write
    // there, the server reads it.
    void setRtcTopic(const QString &topic);

    bool start(int timeoutMs = 10000);
    // SIGTERM: the broker writes its store and ends.
    bool stop(int timeoutMs = 5000);
    bool restart(int timeoutMs = 10000);
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString directory() const { return m_dir.path(); }
    QString errorString() const { return m_error; }
    QString log() const;
    // The access list as the broker reads it, for failure messages.
    QByteArray accessList() const;

private:
    struct User
    {
        QString password;
        Role role;
    };
    bool writeFiles();
    bool reload();
    bool fail(const QString &why);

    const QString m_room;
    QTemporaryDir m_dir;
    const quint16 m_port;
    QMap<QString, User> m_users;
    QString m_rtcTopic;
    QString m_error;
    HxTestProcess m_process;
};
