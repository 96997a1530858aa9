// The call to the stage on the local classroom stack, timed from the moment
// the student's accept reaches the teacher until the student's voice (a
// 440 Hz tone on its own microphone) reaches the teacher's subscriber.
// Two ways side by side in one run, alternating: every description sent
// only after all its candidates were gathered (the anchor, as the client's
// streams do it today), and offers sent as soon as they are made, their
// candidates following (teacher and the simulated student). Prints the
// median of each and their ratio. A third way goes through the client's own
// call streams (the live core's WebRTC push and pull, driven by the request
// and response maps the chat room turns the signalling into): the student's
// voice goes through the mixer into the RTMP push, and is timed when a
// student pulling that stream (ffmpeg, on a private nginx-rtmp) decodes it;
// its median is printed against the 1.5 s target. Needs its own PulseAudio
// daemon:
//   tests/support/hxtest-run.sh pulse build/bench-bin/bench_call_latency [calls]
#include <conmictoneplayer.h>
#include <hxtestcallteacher.h>
#include "hxclassroom.h"

#include <conmic.h>
#include <hxaudiomixer.h>
#include <hxaudiosink.h>
#include <hxpullstreamwebrtc.h>
#include <hxpushstream.h>
#include <hxpushstreamwebrtc.h>
#include <hxtestffmpeg.h>
#include <hxtestrtmpserver.h>

#include <hxlivetestsource.h>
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
    // Broken JSON gives an empty object, so callers see missing values and not an error.
    return QJsonDocument::fromJson(payload).object();
}

// The condition is checked at least once and again after each short wait. Callers also let it do
// work, such as sending the next signalling step, so it has to bear being called many times.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Runs the event loop between checks, which lets network replies and signals arrive. The 2
        // ms pause also limits how finely a latency can be measured.
        QTest::qWait(2);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Five calls by default. Text that is not a number reads as 0 and is raised to 1, so the
    // medians below never work on an empty list.
    const int calls = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    // The run loads a sink into the sound daemon further down, which should not happen to the
    // user's own. Status 2 tells this case from a failed run, which returns 1.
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
    // The uuid sent here serves again as the MQTT client id, as the user name and as the first
    // part of the teacher's topic, so these must stay the same string.
    QNetworkReply *reply = web.post(
        request, QJsonDocument(QJsonObject {{"nickname", "demo"}, {"password", "123456"}, {"uuid", uuid}}).toJson());
    QSignalSpy done(reply, &QNetworkReply::finished);
    // The spy can be attached after the post because the reply finishes only once the event loop
    // runs, and that is here. A timeout or a refused login leaves the token empty, which is caught
    // below.
    done.wait(20000);
    const QString token = parse(reply->readAll()).value("data").toObject().value("access_token").toString();
    HxTestMqttClient mqtt(uuid);
    mqtt.setCredentials(uuid, "bearer " + token);
    // A member's own topic is the id, an underscore and the room. The student is addressed below
    // in the same form.
    const QString mine = uuid + "_" + room.room();
    // The order matters: without a token no connection is tried, and the subscription needs the
    // connection.
    if (token.isEmpty() || mqtt.connectToBroker(room.brokerPort()) != 0 || !mqtt.subscribe(mine, 1)) {
        fprintf(stderr, "the teacher cannot join the broker\n");
        return 1;
    }
    // What is played into this sink can be recorded from its monitor. The student process gets
    // student_mic.monitor as its source, so the tone acts as its microphone. The sink has to exist
    // before the tone player opens it.
    QProcess::execute(QStringLiteral("pactl"), {"load-module", "module-null-sink", "sink_name=student_mic"});
    ConmicTonePlayer tone("student_mic", 440, 8000);
    // Needs a room with at least one student; the same one takes part in all calls.
    const HxClassroom::Student student = room.students().first();
    QTemporaryDir dir;
    const QString env = dir.filePath("classroom.env");
    // Each arg() call fills the lowest markers still open: the first takes %1 and %2, the port
    // takes %3 and the last takes %4 to %6. Keep the calls in this order when adding a value.
    hxtest::writeFile(env, QStringLiteral("HX_DEMO_ROOM='%1'\nexport HX_RTC_SERVER_HOST='%2'\n"
                                          "HX_CLASSROOM_BROKER_PORT='%3'\nHX_DEMO_STUDENT='%4'\n"
                                          "HX_DEMO_STUDENT_NAME='%5'\nHX_DEMO_STUDENT_PASSWORD='%6'\n")
                               .arg(room.room(), room.rtcTopic())
                               .arg(room.brokerPort())
                               .arg(student.id, student.nickname, student.password)
                               .toUtf8());

    // Adds the fields that are common to the signalling messages: the path, the room and the
    // teacher as sender. The caller gives tid and the content. The object is taken by value, so
    // the caller's copy stays as it was.
    const auto rtc = [&](const QString &type, QJsonObject data) {
        data.insert("path", "rtcserver/" + type);
        data.insert("rid", room.room());
        data.insert("fid", uuid);
        mqtt.publish(room.rtcTopic(), QJsonDocument(data).toJson(QJsonDocument::Compact), 1);
    };
    const auto message = [&](const QString &path, QJsonObject *data) {
        // Searches everything received since the last clearMessages() and returns the first match
        // without removing it. The same message is therefore found again on each poll, which is
        // why the callers keep a flag per step and clear the list before a new call.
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
        // Each call has its own student process, so no connection from an earlier call can shorten
        // this one.
        HxTestProcess studentProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_SOURCE", "student_mic.monitor");
        studentProcess.setProcessEnvironment(environment);
        QStringList arguments {"--env-file", env};
        // Sets the student's side only; the teacher's publisher gets its counterpart through
        // early_offer below. The two have to be switched together for a way to be measured whole.
        if (!early)
            arguments << "--gather-first";
        // Waiting for "in room" keeps the start of the process and its login out of the measured
        // time.
        if (!studentProcess.startAndWait(qEnvironmentVariable("HX_BINARY_DIR", QCoreApplication::applicationDirPath() + "/..")
                                             + "/tools/hxstudent",
                                         arguments)
            || !waitUntil([&] { return studentProcess.output().contains("in room"); }, 20000))
            return -1;
        // Done before the apply is sent: an accept left from the previous call would start the
        // clock too soon.
        mqtt.clearMessages();
        // The peak of the last call would end the new one at once.
        teacher.heardPeak = 0;
        const QJsonObject apply {{"path", "call/apply"},
                                 {"data", QJsonObject {{"rid", room.room()}, {"fid", uuid}, {"tid", student.id}}}};
        mqtt.publish(student.id + "_" + room.room(), QJsonDocument(apply).toJson(QJsonDocument::Compact), 1);
        if (!waitUntil([&] { return message("call/accept", nullptr); }, 20000))
            return -1;
        // Starts when the poll sees the accept, so up to one polling step of about 2 ms is not
        // counted.
        QElapsedTimer clock;
        clock.start();
        // The teacher's side as the client's call interface drives it.
        rtc("join", {{"tid", uuid}});
        // The last argument, 0 for the publisher and 1 for the subscriber, has to be repeated when
        // the handle is destroyed.
        const int publisher = CreateRoleHandle(early ? R"({"early_offer": true})" : "{}", &teacher, 0);
        const int subscriber = CreateRoleHandle("{}", &teacher, 1);
        // Set before either role is started, so that no local description is missed. The handle
        // tells the two apart: the publisher's description goes out as an offer under the
        // teacher's id, the subscriber's as an answer under the student's id.
        teacher.onChannelEvent = [&](int handle, int event, const QString &json) {
            const QJsonObject fields = parse(json.toUtf8());
            if (event == ChannelObserver::LocalSdp && handle == publisher)
                rtc("offer", {{"tid", uuid}, {"sdp", fields.value("sdp")}});
            else if (event == ChannelObserver::LocalSdp && handle == subscriber)
                rtc("answer", {{"tid", student.id}, {"sdp", fields.value("sdp")}});
        };
        StartSubscribe(subscriber);
        StartPublish(publisher);
        // One flag per step, because message() keeps finding the same message. Without them each
        // poll would subscribe again and set the same description again.
        bool subscribed = false, offered = false, answered = false;
        const bool ok = waitUntil(
            [&] {
                // The steps are independent and may come in any order: the student's stream is
                // subscribed once announced, the offer belongs to the subscriber, and the answer
                // to the publisher.
                QJsonObject data;
                if (!subscribed && message("rtcserver/pub", &data)) {
                    subscribed = true;
                    rtc("sub", {{"tid", student.id}, {"clientID", uuid}});
                }
                if (!offered && message("rtcserver/offer", &data)) {
                    offered = true;
                    // The description is wrapped as JSON with its type. It is kept in a named
                    // array because SetRemoteSdp takes a plain char pointer, and the memory has to
                    // live through the call.
                    QByteArray sdp = QJsonDocument(QJsonObject {{"sdp", data.value("sdp")}, {"type", "offer"}}).toJson();
                    SetRemoteSdp(subscriber, sdp.data());
                }
                if (!answered && message("rtcserver/answer", &data)) {
                    answered = true;
                    QByteArray sdp = QJsonDocument(QJsonObject {{"sdp", data.value("sdp")}, {"type", "answer"}}).toJson();
                    SetRemoteSdp(publisher, sdp.data());
                }
                // The call counts as complete when the teacher has heard something louder than
                // 3000, not when the connection is reported as up.
                return teacher.heardPeak > 3000;
            },
            30000);
        // Read before the teardown, so the logout and the student's exit are not part of the
        // result.
        const qint64 elapsed = clock.elapsed();
        // The handler refers to local variables of this call and must not run after they are gone.
        teacher.onChannelEvent = nullptr;
        rtc("logout", {{"tid", uuid}});
        DestroyRoleHandle(publisher, 0);
        DestroyRoleHandle(subscriber, 1);
        studentProcess.write("quit\n");
        // Gives the student up to 10 s to leave before the next call starts another one under the
        // same id.
        studentProcess.waitForFinished(10000);
        return ok ? elapsed : -1;
    };

    // The client's teacher: its call streams, the mixer (no microphone: it
    // runs on its clock) and the RTMP push of the lesson, which a student
    // pulls for the whole run.
    HxTestRtmpServer rtmp;
    if (!rtmp.start()) {
        fprintf(stderr, "nginx-rtmp does not start: %s\n", qPrintable(rtmp.errorString()));
        return 1;
    }
    const QSize size(640, 360);
    HxLiveTestSource pictures(size, 15);
    // The pictures carry no sound of their own, so the sound in the pushed stream comes from the
    // mixer alone and a tone in it belongs to the call.
    pictures.setAudio(false);
    HxPushStreamWebRtc pushWebRtc;
    HxPullStreamWebRtc pullWebRtc;
    HxAudioMixer mixer;
    HxPushStream push;
    // The path of the voice: the pull stream feeds the mixer, and the mixer feeds the push beside
    // the pictures. It is wired before anything is set active.
    pullWebRtc.addSink(&mixer);
    mixer.addSink(&push);
    pictures.addSink(&push);
    push.setUrl(QUrl(rtmp.rtmpUrl("lesson")));
    push.setResolution(size);
    mixer.setActive(true);
    push.setActive(true);
    pictures.setActive(true);
    HxTestProcess puller;
    // Standard output carries raw samples. An error line mixed into it would shift them and could
    // look like a loud sound.
    puller.setProcessChannelMode(QProcess::SeparateChannels);
    // Writes the sound alone, as one channel of 16-bit little-endian samples. Flushing each packet
    // matters for the timing, since samples held in ffmpeg's buffer would add to the latency. The
    // timeout is in microseconds, that is 30 s.
    if (!puller.startAndWait(HxTestFfmpeg::ffmpegProgram(),
                             {"-v", "error", "-rw_timeout", "30000000", "-i", rtmp.rtmpUrl("lesson"), "-map",
                              "0:a", "-ac", "1", "-f", "s16le", "-flush_packets", "1", "-"})) {
        fprintf(stderr, "no puller: %s\n", qPrintable(puller.report()));
        return 1;
    }
    // Counted in samples, not bytes, and kept across calls, because one puller runs for the whole
    // benchmark.
    int scanned = 0;
    // Whether the pulled sound since the last look holds the tone.
    const auto pulledTone = [&] {
        const QByteArray pcm = puller.standardOutputData();
        const auto *values = reinterpret_cast<const qint16 *>(pcm.constData());
        bool loud = false;
        // An odd last byte is half a sample; the division drops it and it is read whole next time.
        // 7 bytes give 3 samples.
        const int count = pcm.size() / 2;
        // Widened to int before qAbs because -32768 has no positive counterpart in 16 bits.
        for (int i = scanned; i < count; ++i)
            loud = loud || qAbs(int(values[i])) > 3000;
        // Each sample is judged once, so a call to pulledTone() also uses up what it has looked
        // at.
        scanned = count;
        return loud;
    };
    // More than 44100 bytes is over 22050 samples. Sound has to flow before the first call, or the
    // start of the stream would be counted in its latency.
    if (!waitUntil([&] { return puller.standardOutputData().size() > 44100; }, 20000)) {
        fprintf(stderr, "the student pulls no sound: %s\n", qPrintable(puller.report()));
        return 1;
    }

    // One call through the client's streams; -1 on failure.
    const auto clientCall = [&]() -> qint64 {
        HxTestProcess studentProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_SOURCE", "student_mic.monitor");
        studentProcess.setProcessEnvironment(environment);
        if (!studentProcess.startAndWait(qEnvironmentVariable("HX_BINARY_DIR", QCoreApplication::applicationDirPath() + "/..")
                                             + "/tools/hxstudent",
                                         {"--env-file", env})
            || !waitUntil([&] { return studentProcess.output().contains("in room"); }, 20000))
            return -1;
        // The pulled sound is silent again after the last call.
        QElapsedTimer quiet;
        quiet.start();
        // The pulled stream runs behind, so the tail of the last voice can still arrive after that
        // call has ended and would finish this one at once. Any loud sample restarts the 600 ms.
        while (quiet.elapsed() < 600) {
            QTest::qWait(20);
            if (pulledTone())
                quiet.restart();
        }
        mqtt.clearMessages();
        const QJsonObject apply {{"path", "call/apply"},
                                 {"data", QJsonObject {{"rid", room.room()}, {"fid", uuid}, {"tid", student.id}}}};
        mqtt.publish(student.id + "_" + room.room(), QJsonDocument(apply).toJson(QJsonDocument::Compact), 1);
        if (!waitUntil([&] { return message("call/accept", nullptr); }, 20000))
            return -1;
        QElapsedTimer clock;
        clock.start();
        const QVariantMap identity {{"rid", room.room()}, {"tid", uuid}, {"fid", uuid}};
        // Fills in only what the caller has not given: a request with the student as fid keeps it
        // and gains the rid, while an empty one gets the teacher as both tid and fid. The type is
        // set last and always wins.
        const auto requestOf = [&](const QString &type, QVariantMap more) {
            for (auto it = identity.begin(); it != identity.end(); ++it) {
                if (!more.contains(it.key()))
                    more.insert(it.key(), it.value());
            }
            more.insert("type", type);
            return more;
        };
        // The responses as the chat room sends them on.
        const auto relay = [&](const QVariantMap &response) {
            const QString type = response.value("type").toString();
            // The content is JSON text inside the map and has to be parsed before its fields can
            // be sent on.
            const QJsonObject content = parse(response.value("content").toString().toUtf8());
            if (type == "offer")
                rtc("offer", {{"tid", uuid}, {"sdp", content.value("sdp")}});
            else if (type == "answer")
                rtc("answer", {{"tid", student.id}, {"sdp", content.value("sdp")}});
            else if (type == "sub")
                rtc("sub", {{"tid", student.id}, {"clientID", uuid}});
            else if (type.startsWith("candidate")) {
                // The candidate's fields go on as they came, with tid naming the stream they
                // belong to: the teacher's for candidateFromPush, the student's for the other
                // candidates.
                QJsonObject fields = content;
                fields.insert("tid", type == "candidateFromPush" ? uuid : student.id);
                rtc("candidate", fields);
            }
        };
        // Connected before the join request, so the first response is not lost. The connections
        // are kept so that they can be undone after the call.
        const QMetaObject::Connection pushEvents
            = QObject::connect(&pushWebRtc, &HxPushStreamWebRtc::callResponseChanged, relay);
        const QMetaObject::Connection pullEvents
            = QObject::connect(&pullWebRtc, &HxPullStreamWebRtc::callResponseChanged, relay);
        rtc("join", {{"tid", uuid}});
        pushWebRtc.setCallRequest(requestOf("join", {}));
        bool published = false, offered = false, answered = false;
        const bool ok = waitUntil(
            [&] {
                // The same steps as in oneCall(), but the requests go to the client's streams. The
                // subscription is not sent from here: it goes out through relay when the pull
                // stream responds with "sub".
                QJsonObject data;
                if (!published && message("rtcserver/pub", &data)) {
                    published = true;
                    pullWebRtc.setCallRequest(requestOf("pub", {{"fid", student.id}, {"tid", uuid}}));
                }
                if (!offered && message("rtcserver/offer", &data)) {
                    offered = true;
                    pullWebRtc.setCallRequest(
                        requestOf("offer", {{"fid", student.id}, {"sdp", data.value("sdp").toString()}}));
                }
                if (!answered && message("rtcserver/answer", &data)) {
                    answered = true;
                    pushWebRtc.setCallRequest(requestOf("answer", {{"sdp", data.value("sdp").toString()}}));
                }
                // Checked on each poll after the signalling steps. The time therefore includes
                // mixing, encoding, the RTMP server and ffmpeg's decoding.
                return pulledTone();
            },
            30000);
        const qint64 elapsed = clock.elapsed();
        // Both streams outlive this call. A connection left in place would send each response of
        // the next call twice. Being cut before the "over" requests, it does not pass on what
        // those bring about either.
        QObject::disconnect(pushEvents);
        QObject::disconnect(pullEvents);
        rtc("logout", {{"tid", uuid}});
        // The push stream is ended under the teacher's identity, the pull stream with the student
        // as fid, matching the requests that started them.
        pushWebRtc.setCallRequest(requestOf("over", {}));
        pullWebRtc.setCallRequest(requestOf("over", {{"fid", student.id}}));
        studentProcess.write("quit\n");
        studentProcess.waitForFinished(10000);
        return ok ? elapsed : -1;
    };

    QList<qint64> anchor, early, client;
    // The three ways take turns within each round, so a slow spell of the machine tends to fall on
    // all of them.
    for (int i = 0; i < calls; ++i) {
        const qint64 a = oneCall(false);
        const qint64 b = oneCall(true);
        const qint64 c = clientCall();
        printf("call %d: gathered first %lld ms, offer at once %lld ms, the client's streams to the pulled "
               "stream %lld ms\n",
               i + 1, a, b, c);
        // Flushed at once, so the line that shows the -1 is out before a failed call ends the run.
        fflush(stdout);
        if (a < 0 || b < 0 || c < 0)
            return 1;
        anchor << a;
        early << b;
        client << c;
    }
    std::sort(client.begin(), client.end());
    // The middle of the sorted list: of 5 calls the third. With an even count it is the upper of
    // the two middle values, so of 4 calls also the third.
    const double medianClient = client.at(client.size() / 2);
    std::sort(anchor.begin(), anchor.end());
    std::sort(early.begin(), early.end());
    const double medianAnchor = anchor.at(anchor.size() / 2);
    const double medianEarly = early.at(early.size() / 2);
    // A ratio below 1 means that offering at once is faster: 400 ms against 800 ms prints 0.50.
    printf("accept to the student's voice, median of %d: gathered first %.0f ms, offer at once %.0f ms, "
           "ratio %.2f\n",
           calls, medianAnchor, medianEarly, medianEarly / medianAnchor);
    // The ratio here is against the target: 1200 ms prints 0.80. The last number is what the way
    // through the mixer, the push and the puller costs beyond hearing the student directly.
    printf("accept to the student's voice pulled from the lesson's stream through the client's call streams, "
           "median of %d: %.0f ms (target 1500 ms, ratio %.2f; %.0f ms more than offer at once at the "
           "subscriber)\n",
           calls, medianClient, medianClient / 1500, medianClient - medianEarly);
    // The puller would go on reading the live stream, so it is stopped and not waited for.
    puller.killNow();
    return 0;
}

