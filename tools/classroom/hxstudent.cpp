// hxstudent: a simulated student of the local classroom stack, over MQTT as
// a student's app meets the room: it chats, raises a hand while hands up are
// allowed, accepts the teacher's call to the stage and then publishes its
// microphone (and a grey picture) and plays nothing of what it receives.
//
//   hxstudent --env-file <the stack's env file> [--gather-first]
//
// The stack's env file (tools/run.sh prints where it is) gives the broker,
// the room and the demo student's account. Commands, one a line on stdin:
//   say <text>    a message on the discussion board
//   hand up       raise the hand (only while the teacher allows hands up)
//   hand down     lower it
//   hang up       leave the stage
//   quit
// What happens is printed on stdout, one line each ("called by <id>",
// "on stage", "call over", ...). PULSE_SOURCE picks the microphone. The
// student's offer goes out as soon as it is made, its candidates following;
// --gather-first waits for every candidate first, as the client does.
#include <conmic.h>
#include <hxtestmqttclient.h>
#include <hxtestutils.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Drives one student from a single Qt event loop that takes in broker messages, lines from stdin,
// events of the peer connection library and, through this socket pair, signals. main() joins the
// room first and then installs the signal and stdin handling. A call arriving on the student's own
// topic leads to joinStage(), which creates a publisher and a subscriber; their offers, answers
// and candidates go out through rtc(), and the replies come back in received(). leaveStage() is
// the one way down, whoever ends the call.
int s_signalPipe[2] = {-1, -1};

// A signal handler may use only async-signal-safe calls: write() is one, Qt's functions are not.
// The byte wakes the notifier in main(), which quits from the event loop.
void onSignal(int)
{
    const char byte = 1;
    (void)!write(s_signalPipe[1], &byte, 1);
}

// Flushed line by line, so that a program reading the output through a pipe can wait for a
// particular line.
void say(const QString &line)
{
    printf("student: %s\n", qPrintable(line));
    fflush(stdout);
}

// Expects quoted values: equals + 2 skips the equals sign and the opening quote, chopped(1) drops
// the closing one. export HX_DEMO_ROOM='demo' gives HX_DEMO_ROOM with the value demo. Lines
// without a name before the equals sign are skipped, and a later line replaces an earlier one of
// the same name.
QMap<QString, QString> readEnv(const QString &path)
{
    QMap<QString, QString> settings;
    for (QString line : QString::fromUtf8(hxtest::readFile(path)).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7);
        const int equals = line.indexOf('=');
        if (equals > 0)
            settings.insert(line.left(equals), line.mid(equals + 2).chopped(1));
    }
    return settings;
}

} // namespace

// The student's two peer connections: its publisher (microphone and
// picture to the teacher) and its subscriber (the teacher's stream). The
// library reports on a thread of its own: the events are queued to the
// student's thread.
class Student : public QObject, public ChannelObserver, public GlobalObserver
{
    Q_OBJECT

public:
    Student(const QMap<QString, QString> &settings, bool gatherFirst)
        : m_gatherFirst(gatherFirst)
        , m_id(settings.value("HX_DEMO_STUDENT"))
        , m_name(settings.value("HX_DEMO_STUDENT_NAME"))
        , m_room(settings.value("HX_DEMO_ROOM"))
        , m_rtcTopic(settings.value("HX_RTC_SERVER_HOST", QStringLiteral("127.0.0.1")))
        , m_mqtt(settings.value("HX_DEMO_STUDENT"))
    {
        m_mqtt.setCredentials(m_id, settings.value("HX_DEMO_STUDENT_PASSWORD"));
        // A missing port reads as 0, which connectToRoom() refuses.
        m_port = quint16(settings.value("HX_CLASSROOM_BROKER_PORT").toUInt());
        connect(&m_mqtt, &HxTestMqttClient::messageReceived, this, &Student::received);
        // 1000 / 66 is about 15 pictures a second, the rate given to InputVideoData(); change both
        // together.
        m_pictures.setInterval(66);
        connect(&m_pictures, &QTimer::timeout, this, [this] {
            if (m_publisher)
                InputVideoData(m_publisher, m_picture.constData(), 320, 240, 15);
        });
        // One planar 4:2:0 picture: 320 x 240 = 76800 bytes of brightness and two colour planes of
        // 19200 each, 115200 in all. 128 throughout is mid grey without colour.
        m_picture = QByteArray(320 * 240 * 3 / 2, char(128));
        // Last, so that the members are set up before the library gets a pointer to this object.
        Initialize(this);
    }
    // Destroys the connections while their observer still exists, and sends no logout. Qt drops
    // events still queued for a destroyed object.
    ~Student() override { leaveStage(false); }

    bool connectToRoom()
    {
        // connectToBroker() returns 0 on success. The tests run in order, so no connection is
        // tried without an id and a port.
        if (m_id.isEmpty() || m_port == 0 || m_mqtt.connectToBroker(m_port) != 0)
            return false;
        // Calls and signalling are accepted on the first of these topics only; the chat topic also
        // brings back what the student itself says.
        for (const QString &topic : {m_id + '_' + m_room, QStringLiteral("chat_") + m_room, QStringLiteral("sys_") + m_room})
            if (!m_mqtt.subscribe(topic, 1))
                return false;
        say(QStringLiteral("in room %1 as %2 (%3)").arg(m_room, m_name, m_id));
        return true;
    }

    void command(const QString &line)
    {
        if (line.startsWith(QLatin1String("say "))) {
            // Milliseconds since the epoch serve as the message id; as a double they stay exact,
            // being far below 2^53.
            const qint64 id = QDateTime::currentMSecsSinceEpoch();
            publish(QStringLiteral("chat_") + m_room, QStringLiteral("chat/student_message_create"),
                    {{"nickname", m_name},
                     {"uuid", m_id},
                     {"id", double(id)},
                     {"user_type", "student"},
                     {"time", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                     {"content", QJsonArray {QJsonObject {{"type", "text"}, {"data", line.mid(4)}}}}});
            say(QStringLiteral("said ") + line.mid(4));
        } else if (line == QLatin1String("hand up")) {
            // False until a call/handsup message has arrived, so a hand is refused before the
            // teacher's setting is known.
            if (!m_handsUpAllowed) {
                say(QStringLiteral("hands up are not allowed"));
                return;
            }
            // call/apply goes both ways: with an empty tid it is a raised hand, and with this
            // student's id in tid, on its own topic, it is the teacher's call.
            publish(QStringLiteral("chat_") + m_room, QStringLiteral("call/apply"), {{"fid", m_id}, {"tid", ""}});
            say(QStringLiteral("hand raised"));
        } else if (line == QLatin1String("hand down")) {
            publish(QStringLiteral("chat_") + m_room, QStringLiteral("call/hands_down"), {{"fid", m_id}, {"tid", ""}});
            say(QStringLiteral("hand lowered"));
        } else if (line == QLatin1String("hang up")) {
            // m_teacher outlives the call, so this may tell the last caller even when the stage
            // was already left; leaveStage() then does nothing more.
            if (!m_teacher.isEmpty())
                publish(m_teacher + '_' + m_room, QStringLiteral("call/over"), {{"fid", m_id}, {"tid", m_teacher}});
            leaveStage(true);
        } else if (line == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else if (!line.isEmpty()) {
            say(QStringLiteral("unknown command: ") + line);
        }
    }

    void OnGlobalEvent(int, const char *) override {}
    void OnChannelEvent(int handle, int event, const char *text) override
    {
        // Copied before queueing, because the lambda runs after this callback has returned and
        // must not depend on the library's pointer.
        const QString json = QString::fromUtf8(text);
        QMetaObject::invokeMethod(this, [this, handle, event, json] { channelEvent(handle, event, json); },
                                  Qt::QueuedConnection);
    }
    void OnChannelVideoFrame(int, const unsigned char *, int, const unsigned char *, int, const unsigned char *, int,
                             int, int) override
    {
    }
    void OnChannelAudioFrame(int, const void *, int, int, unsigned, unsigned, bool) override {}

private:
    void publish(const QString &topic, const QString &path, QJsonObject data)
    {
        data.insert("rid", m_room);
        m_mqtt.publish(topic, QJsonDocument(QJsonObject {{"path", path}, {"data", data}}).toJson(QJsonDocument::Compact),
                       1);
    }

    // Signalling fields lie beside "path", not inside "data" as in publish(). The inserts come
    // last and overwrite fields of the same names in data.
    void rtc(const QString &type, QJsonObject data)
    {
        data.insert("path", QStringLiteral("rtcserver/") + type);
        data.insert("rid", m_room);
        data.insert("fid", m_id);
        m_mqtt.publish(m_rtcTopic, QJsonDocument(data).toJson(QJsonDocument::Compact), 1);
    }

    void received(const HxTestMqttMessage &message)
    {
        const QJsonObject object = QJsonDocument::fromJson(message.payload).object();
        const QString path = object.value("path").toString();
        const QJsonObject data = object.value("data").toObject();
        if (path == QLatin1String("call/handsup")) {
            m_handsUpAllowed = data.value("handsup_status").toInt() == 1;
            say(m_handsUpAllowed ? QStringLiteral("hands up allowed") : QStringLiteral("hands up not allowed"));
        } else if (path == QLatin1String("chat/student_message_create") && data.value("uuid").toString() != m_id) {
            QString words;
            for (const QJsonValue &part : data.value("content").toArray())
                if (part.toObject().value("type").toString() == QLatin1String("text"))
                    words += part.toObject().value("data").toString();
            say(QStringLiteral("heard %1: %2").arg(data.value("nickname").toString(), words));
        } else if (message.topic != m_id + '_' + m_room) {
            // From here on only messages on the student's own topic count. The student's own chat
            // lines, excluded above by uuid, end here too.
            return;
        } else if (path == QLatin1String("call/apply") && data.value("tid").toString() == m_id) {
            // Called to the stage: accept, then publish and subscribe.
            m_teacher = data.value("fid").toString();
            say(QStringLiteral("called by ") + m_teacher);
            // A second call while on stage is accepted as well: joinStage() leaves the old one
            // first.
            publish(m_teacher + '_' + m_room, QStringLiteral("call/accept"), {{"fid", m_id}, {"tid", m_teacher}});
            joinStage();
        } else if (path == QLatin1String("call/over") && data.value("fid").toString() == m_teacher) {
            leaveStage(true);
        } else if (path == QLatin1String("rtcserver/offer") && m_subscriber) {
            // The server relays the bare SDP text; the library is given it wrapped in JSON with
            // its type.
            const QByteArray sdp
                = QJsonDocument(QJsonObject {{"sdp", data.value("sdp")}, {"type", "offer"}}).toJson(QJsonDocument::Compact);
            SetRemoteSdp(m_subscriber, const_cast<char *>(sdp.constData()));
        } else if (path == QLatin1String("rtcserver/answer") && m_publisher) {
            const QByteArray sdp
                = QJsonDocument(QJsonObject {{"sdp", data.value("sdp")}, {"type", "answer"}}).toJson(QJsonDocument::Compact);
            SetRemoteSdp(m_publisher, const_cast<char *>(sdp.constData()));
            // Printed when the answer to the student's offer has been handed over, which does not
            // yet prove that the media connection stands.
            say(QStringLiteral("on stage"));
        } else if (path == QLatin1String("rtcserver/unpub") && data.value("fid").toString() == m_teacher) {
            leaveStage(false);
        }
    }

    // Runs on the student's thread. Both handles are 0 after leaving, so late events of destroyed
    // connections match neither and are dropped.
    void channelEvent(int handle, int event, const QString &json)
    {
        const QJsonObject fields = QJsonDocument::fromJson(json.toUtf8()).object();
        if (event == ChannelObserver::LocalSdp && handle == m_publisher) {
            // The student's own id as tid marks a publisher's offer; the server ignores an offer
            // whose tid differs from its fid.
            rtc(QStringLiteral("offer"), {{"tid", m_id}, {"sdp", fields.value("sdp")}});
        } else if (event == ChannelObserver::LocalSdp && handle == m_subscriber) {
            rtc(QStringLiteral("answer"), {{"tid", m_teacher}, {"sdp", fields.value("sdp")}});
        } else if (event == ChannelObserver::LocalCandidate && (handle == m_publisher || handle == m_subscriber)) {
            QJsonObject candidate = fields;
            // The tid tells the two connections apart: the student's own id for candidates of its
            // publisher, the teacher's for its subscriber.
            candidate.insert("tid", handle == m_publisher ? m_id : m_teacher);
            rtc(QStringLiteral("candidate"), candidate);
        } else if (event == ChannelObserver::ConnectionFailed && (handle == m_publisher || handle == m_subscriber)) {
            say(QStringLiteral("connection failed: ") + json);
        }
    }

    void joinStage()
    {
        leaveStage(false);
        // The join has to precede the offer: on a join the server clears the offer it holds for
        // this side, so one sent earlier would be lost.
        rtc(QStringLiteral("join"), {{"tid", m_id}});
        m_publisher = CreateRoleHandle(m_gatherFirst ? "{}" : R"({"early_offer": true})", this, 0);
        m_subscriber = CreateRoleHandle("{}", this, 1);
        // Stops at the first failure; leaveStage() copes with one handle or none, and its logout
        // takes back the join.
        if (!m_publisher || !m_subscriber || StartSubscribe(m_subscriber) != 0 || StartPublish(m_publisher) != 0) {
            say(QStringLiteral("cannot publish"));
            leaveStage(true);
            return;
        }
        m_pictures.start();
    }

    // May be called at any time: without a handle it sends and prints nothing. tellServer is false
    // where no logout is to go out, as on a new join, at exit or when the teacher's stream ends.
    void leaveStage(bool tellServer)
    {
        m_pictures.stop();
        const bool wasOn = m_publisher || m_subscriber;
        // The member is set to 0 before the library is called. The second argument matches the
        // role given at creation: 0 for the publisher, 1 for the subscriber.
        if (m_publisher)
            DestroyRoleHandle(std::exchange(m_publisher, 0), 0);
        if (m_subscriber)
            DestroyRoleHandle(std::exchange(m_subscriber, 0), 1);
        if (wasOn) {
            if (tellServer)
                rtc(QStringLiteral("logout"), {{"tid", m_id}});
            say(QStringLiteral("call over"));
        }
    }

    const bool m_gatherFirst;
    const QString m_id;
    const QString m_name;
    const QString m_room;
    const QString m_rtcTopic;
    HxTestMqttClient m_mqtt;
    quint16 m_port = 0;
    bool m_handsUpAllowed = false;
    // Set by a call and kept after it, until the next caller replaces it; call/over and
    // rtcserver/unpub from anyone else are ignored.
    QString m_teacher;
    // Handles of the library; 0 means there is none.
    int m_publisher = 0;
    int m_subscriber = 0;
    QTimer m_pictures;
    QByteArray m_picture;
};

// Ends with 2 for wrong usage and 1 when the room cannot be joined. The application object is
// declared first so that it outlives the student, whose destructor stops a timer and closes the
// connections.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int envFile = arguments.indexOf(QStringLiteral("--env-file"));
    if (envFile < 0 || envFile + 1 >= arguments.size()) {
        fprintf(stderr, "usage: hxstudent --env-file <the classroom stack's env file>\n");
        return 2;
    }
    Student student(readEnv(arguments.at(envFile + 1)), arguments.contains(QStringLiteral("--gather-first")));
    if (!student.connectToRoom()) {
        fprintf(stderr, "hxstudent: cannot join the room's broker\n");
        return 1;
    }
    // The handlers are installed only once the pair exists, since onSignal() writes to it. If it
    // cannot be made, the signals keep their default action and end the process directly.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &student, [&] {
        const QByteArray line = input.readLine();
        if (line.isEmpty()) { // end of input: keep running until a signal
            commands.setEnabled(false);
            return;
        }
        // A blank line still holds its newline, so it is not taken for the end of input; trimmed
        // to nothing, it is ignored by command().
        student.command(QString::fromUtf8(line).trimmed());
    });
    return app.exec();
}

#include "hxstudent.moc"
