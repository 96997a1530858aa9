#include "hxclassroombroker.h"

#include <hxtestutils.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <unistd.h>

HxClassroomBroker::HxClassroomBroker(const QString &room, QObject *parent)
    : QObject(parent)
    , m_room(room)
    , m_dir(QDir::tempPath() + QStringLiteral("/hxclassroom-broker-XXXXXX"))
    , m_port(hxtest::freeLoopbackPort())
{
    m_process.setLogFile(m_dir.filePath(QStringLiteral("mosquitto.log")));
}

HxClassroomBroker::~HxClassroomBroker()
{
    m_process.stop(2000);
}

bool HxClassroomBroker::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool HxClassroomBroker::setUser(const QString &name, const QString &password, Role role)
{
    // The access list is line-based: a name with a blank or a line break
    // would write rules for somebody else.
    if (name.isEmpty() || name.contains(QRegularExpression(QStringLiteral("[\\s#+/]"))))
        return fail(QStringLiteral("unusable broker user name"));
    m_users.insert(name, User {password, role});
    const QString tool = hxtest::findProgram(QStringLiteral("mosquitto_passwd"));
    if (tool.isEmpty())
        return fail(QStringLiteral("mosquitto_passwd is not installed"));
    const QString file = m_dir.filePath(QStringLiteral("passwd"));
    QStringList arguments {QStringLiteral("-b")};
    if (!QFileInfo::exists(file))
        arguments << QStringLiteral("-c");
    arguments << file << name << password;
    HxTestProcess passwd;
    if (!passwd.startAndWait(tool, arguments) || !passwd.waitForFinished(10000) || passwd.exitCode() != 0)
        return fail(QStringLiteral("mosquitto_passwd failed: ") + passwd.report());
    return writeFiles() && (!isRunning() || reload());
}

void HxClassroomBroker::setRtcTopic(const QString &topic)
{
    m_rtcTopic = topic;
    writeFiles();
    if (isRunning())
        reload();
}

QByteArray HxClassroomBroker::accessList() const
{
    return hxtest::readFile(m_dir.filePath(QStringLiteral("acl")));
}

bool HxClassroomBroker::writeFiles()
{
    // What a classroom server allows: only the server and the teachers speak
    // on the room's system topic (class state, room name, microphone
    // hand-over); everybody in the room chats; each member reads only its own
    // private topic, which the others of the other side may write to (the
    // teacher's call to a student, the student's answer).
    const QString room = QLatin1Char('_') + m_room;
    QStringList teachers;
    QStringList students;
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it) {
        if (it->role == Role::Teacher)
            teachers << it.key();
        else if (it->role == Role::Student)
            students << it.key();
    }
    QString acl;
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it) {
        acl += QStringLiteral("user %1\n").arg(it.key());
        switch (it->role) {
        case Role::Server:
            acl += QStringLiteral("topic readwrite #\n");
            break;
        case Role::Teacher:
            acl += QStringLiteral("topic readwrite chat%1\ntopic readwrite sys%1\ntopic readwrite manage%1\n"
                                  "topic read %2%1\n")
                       .arg(room, it.key());
            for (const QString &other : teachers + students)
                if (other != it.key())
                    acl += QStringLiteral("topic write %1%2\n").arg(other, room);
            break;
        case Role::Student:
            acl += QStringLiteral("topic readwrite chat%1\ntopic read sys%1\ntopic read %2%1\n")
                       .arg(room, it.key());
            for (const QString &teacher : qAsConst(teachers))
                acl += QStringLiteral("topic write %1%2\n").arg(teacher, room);
            break;
        }
        if (it->role != Role::Server && !m_rtcTopic.isEmpty())
            acl += QStringLiteral("topic write %1\n").arg(m_rtcTopic);
        acl += QLatin1Char('\n');
    }
    // As root, mosquitto drops to its own user before it reads the password
    // file, which it then cannot read in our private folder. Logging goes
    // to stderr: stdout would be block-buffered and lost on a crash. The
    // store is written every second and at the end, so that a restart, and
    // nearly all of a crash, keeps the sessions and queued messages of the
    // clients that were away.
    const QString config = QStringLiteral("%1per_listener_settings false\n"
                                          "persistence true\n"
                                          "persistence_location %2/\n"
                                          "autosave_interval 1\n"
                                          "log_dest stderr\n"
                                          "log_type error\nlog_type warning\nlog_type notice\n"
                                          "log_type information\nlog_type subscribe\n"
                                          "log_timestamp_format %T\n"
                                          "listener %3 127.0.0.1\n"
                                          "allow_anonymous false\n"
                                          "password_file %4\n"
                                          "acl_file %5\n")
                               .arg(geteuid() == 0 ? QStringLiteral("user root\n") : QString(),
                                    m_dir.path())
                               .arg(m_port)
                               .arg(m_dir.filePath(QStringLiteral("passwd")),
                                    m_dir.filePath(QStringLiteral("acl")));
    if (!hxtest::writeFile(m_dir.filePath(QStringLiteral("acl")), acl.toUtf8())
        || !hxtest::writeFile(m_dir.filePath(QStringLiteral("mosquitto.conf")), config.toUtf8()))
        return fail(QStringLiteral("cannot write the broker's files"));
    return true;
}

bool HxClassroomBroker::reload()
{
    return m_process.sendSignal(SIGHUP) || fail(QStringLiteral("the broker cannot be told to reload"));
}

bool HxClassroomBroker::start(int timeoutMs)
{
    if (isRunning())
        return true;
    if (!m_dir.isValid())
        return fail(QStringLiteral("cannot make a folder for the broker"));
    if (!QFileInfo::exists(m_dir.filePath(QStringLiteral("passwd")))
        && !hxtest::writeFile(m_dir.filePath(QStringLiteral("passwd")), QByteArray()))
        return fail(QStringLiteral("cannot write the broker's password file"));
    if (!writeFiles())
        return false;
    const QString program = hxtest::findProgram(QStringLiteral("mosquitto"));
    if (program.isEmpty())
        return fail(QStringLiteral("mosquitto is not installed"));
    if (!m_process.startAndWait(program, {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))}))
        return fail(QStringLiteral("cannot start mosquitto: ") + m_process.report());
    if (!hxtest::waitForPort(m_port, timeoutMs, &m_process)) {
        const QString report = m_process.report();
        m_process.killNow();
        return fail(QStringLiteral("mosquitto did not come up on port %1: %2").arg(m_port).arg(report));
    }
    return true;
}

bool HxClassroomBroker::stop(int timeoutMs)
{
    return m_process.stop(timeoutMs);
}

bool HxClassroomBroker::restart(int timeoutMs)
{
    stop();
    return start(timeoutMs);
}

bool HxClassroomBroker::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

QString HxClassroomBroker::log() const
{
    return QString::fromUtf8(hxtest::readFile(m_dir.filePath(QStringLiteral("mosquitto.log"))));
}
