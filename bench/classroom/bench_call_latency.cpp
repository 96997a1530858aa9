// The call to the stage on the local classroom stack, timed from the moment
// the student's accept reaches the teacher until the student's voice (a
// 440 Hz tone on its own microphone) reaches the teacher's subscriber.
// Two ways side by side in one run, alternating: every description sent
// only after all its candidates were gathered (the anchor, as the client's
// streams do it today), and offers sent as soon as they are made, their
// candidates following (teacher and the simulated student). Prints the
// median of each and their ratio. Needs its own PulseAudio daemon:
//   tests/support/hxtest-run.sh pulse build/bench-bin/bench_call_latency [calls]
#include <conmictoneplayer.h>
#include <hxtestcallteacher.h>
#include "hxclassroom.h"

#include <conmic.h>
#include <hxtestmqttclient.h>
#include <hxtestprocess.h>
#include <hxtestutils.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

QJsonObject parse(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(2);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    if (!qEnvironmentVariableIsSet("PULSE_SERVER")) {
        fprintf(stderr, "run it with its own PulseAudio daemon (tests/support/hxtest-run.sh pulse ...)\n");
        return 2;
    }
    HxClassroom room(QStringLiteral("demo"), QStringLiteral("123456"));
    if (!room.start()) {
        fprintf(stderr, "the stack does not start: %s\n", qPrintable(room.errorString()));
        return 1;
    }
    HxTestCallTeacher teacher;
    Initialize(&teacher);
    QNetworkAccessManager web;
    QNetworkRequest request(QUrl(room.webBaseUrl()).resolved(QUrl("api/v1/users")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const QString uuid = QStringLiteral("teacher-bench");
    QNetworkReply *reply = web.post(
        request, QJsonDocument(QJsonObject {{"nickname", "demo"}, {"password", "123456"}, {"uuid", uuid}}).toJson());
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(20000);
    const QString token = parse(reply->readAll()).value("data").toObject().value("access_token").toString();
    HxTestMqttClient mqtt(uuid);
    mqtt.setCredentials(uuid, "bearer " + token);
    const QString mine = uuid + "_" + room.room();
    if (token.isEmpty() || mqtt.connectToBroker(room.brokerPort()) != 0 || !mqtt.subscribe(mine, 1)) {
        fprintf(stderr, "the teacher cannot join the broker\n");
        return 1;
    }
    QProcess::execute(QStringLiteral("pactl"), {"load-module", "module-null-sink", "sink_name=student_mic"});
    ConmicTonePlayer tone("student_mic", 440, 8000);
    const HxClassroom::Student student = room.students().first();
    QTemporaryDir dir;
    const QString env = dir.filePath("classroom.env");
    hxtest::writeFile(env, QStringLiteral("HX_DEMO_ROOM='%1'\nexport HX_RTC_SERVER_HOST='%2'\n"
                                          "HX_CLASSROOM_BROKER_PORT='%3'\nHX_DEMO_STUDENT='%4'\n"
                                          "HX_DEMO_STUDENT_NAME='%5'\nHX_DEMO_STUDENT_PASSWORD='%6'\n")
                               .arg(room.room(), room.rtcTopic())
                               .arg(room.brokerPort())
                               .arg(student.id, student.nickname, student.password)
                               .toUtf8());

    const auto rtc = [&](const QString &type, QJsonObject data) {
        data.insert("path", "rtcserver/" + type);
        data.insert("rid", room.room());
        data.insert("fid", uuid);
        mqtt.publish(room.rtcTopic(), QJsonDocument(data).toJson(QJsonDocument::Compact), 1);
    };
    const auto message = [&](const QString &path, QJsonObject *data) {
        for (const HxTestMqttMessage &m : mqtt.messages(mine)) {
            const QJsonObject object = parse(m.payload);
            if (object.value("path").toString() == path) {
                if (data)
                    *data = object.value("data").toObject();
                return true;
            }
        }
        return false;
    };

    // One call; the milliseconds from the accept to the voice, -1 on failure.
    const auto oneCall = [&](bool early) -> qint64 {
        HxTestProcess studentProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_SOURCE", "student_mic.monitor");
        studentProcess.setProcessEnvironment(environment);
        QStringList arguments {"--env-file", env};
        if (!early)
            arguments << "--gather-first";
        if (!studentProcess.startAndWait(qEnvironmentVariable("HX_BINARY_DIR", QCoreApplication::applicationDirPath() + "/..")
                                             + "/tools/hxstudent",
                                         arguments)
            || !waitUntil([&] { return studentProcess.output().contains("in room"); }, 20000))
            return -1;
        mqtt.clearMessages();
        teacher.heardPeak = 0;
        const QJsonObject apply {{"path", "call/apply"},
                                 {"data", QJsonObject {{"rid", room.room()}, {"fid", uuid}, {"tid", student.id}}}};
        mqtt.publish(student.id + "_" + room.room(), QJsonDocument(apply).toJson(QJsonDocument::Compact), 1);
        if (!waitUntil([&] { return message("call/accept", nullptr); }, 20000))
            return -1;
        QElapsedTimer clock;
        clock.start();
        // The teacher's side as the client's call interface drives it.
        rtc("join", {{"tid", uuid}});
        const int publisher = CreateRoleHandle(early ? R"({"early_offer": true})" : "{}", &teacher, 0);
        const int subscriber = CreateRoleHandle("{}", &teacher, 1);
        teacher.onChannelEvent = [&](int handle, int event, const QString &json) {
            const QJsonObject fields = parse(json.toUtf8());
            if (event == ChannelObserver::LocalSdp && handle == publisher)
                rtc("offer", {{"tid", uuid}, {"sdp", fields.value("sdp")}});
            else if (event == ChannelObserver::LocalSdp && handle == subscriber)
                rtc("answer", {{"tid", student.id}, {"sdp", fields.value("sdp")}});
        };
        StartSubscribe(subscriber);
        StartPublish(publisher);
        bool subscribed = false, offered = false, answered = false;
        const bool ok = waitUntil(
            [&] {
                QJsonObject data;
                if (!subscribed && message("rtcserver/pub", &data)) {
                    subscribed = true;
                    rtc("sub", {{"tid", student.id}, {"clientID", uuid}});
                }
                if (!offered && message("rtcserver/offer", &data)) {
                    offered = true;
                    QByteArray sdp = QJsonDocument(QJsonObject {{"sdp", data.value("sdp")}, {"type", "offer"}}).toJson();
                    SetRemoteSdp(subscriber, sdp.data());
                }
                if (!answered && message("rtcserver/answer", &data)) {
                    answered = true;
                    QByteArray sdp = QJsonDocument(QJsonObject {{"sdp", data.value("sdp")}, {"type", "answer"}}).toJson();
                    SetRemoteSdp(publisher, sdp.data());
                }
                return teacher.heardPeak > 3000;
            },
            30000);
        const qint64 elapsed = clock.elapsed();
        teacher.onChannelEvent = nullptr;
        rtc("logout", {{"tid", uuid}});
        DestroyRoleHandle(publisher, 0);
        DestroyRoleHandle(subscriber, 1);
        studentProcess.write("quit\n");
        studentProcess.waitForFinished(10000);
        return ok ? elapsed : -1;
    };

    QList<qint64> anchor, early;
    for (int i = 0; i < calls; ++i) {
        const qint64 a = oneCall(false);
        const qint64 b = oneCall(true);
        printf("call %d: gathered first %lld ms, offer at once %lld ms\n", i + 1, a, b);
        fflush(stdout);
        if (a < 0 || b < 0)
            return 1;
        anchor << a;
        early << b;
    }
    std::sort(anchor.begin(), anchor.end());
    std::sort(early.begin(), early.end());
    const double medianAnchor = anchor.at(anchor.size() / 2);
    const double medianEarly = early.at(early.size() / 2);
    printf("accept to the student's voice, median of %d: gathered first %.0f ms, offer at once %.0f ms, "
           "ratio %.2f\n",
           calls, medianAnchor, medianEarly, medianEarly / medianAnchor);
    return 0;
}

