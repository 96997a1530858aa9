// The WebRTC-style push and pull streams over our publish/subscribe library:
// the request maps become the library's calls (watched through its trace
// hook), its reports become the response maps, and a push and a pull of
// their own connect to each other on loopback through those maps.
#include <conmictoneplayer.h>
#include <hxtestlogcapture.h>
#include <hxlivetestsinks.h>

#include <hxpullstreamwebrtc.h>
#include <hxpushstreamwebrtc.h>

#include "hxpullstreamwebrtc_p.h"
#include "hxpushstreamwebrtc_p.h"

#include <conmic.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <mutex>

namespace {

// Sends request maps to push and pull streams and checks both the calls they make into the live
// library and the response maps they emit. A trace hook, set for the whole run, appends each call
// to one list behind a mutex; the helpers read it as a filtered copy, and clearCalls() sets the
// point from which a check counts. Responses gathers the emitted maps in order, while TestPush and
// TestPull reach into the streams' private part to read the role handle and feed in reports. The
// last test wires a push and a pull together and waits for real sound.
struct Call
{
    QString operation;
    int handle;
    QString detail;
};

// Guards traced, so that a call traced on another thread cannot change the list while a test
// copies it.
std::mutex traceMutex;
QList<Call> traced;

// Turns the C strings into QStrings at once, so nothing depends on the library's buffers after the
// hook returns. The last parameter is the pointer given to ConmicSetTraceHook(), null here.
void traceCall(const char *operation, int handle, const char *detail, void *)
{
    std::lock_guard<std::mutex> locker(traceMutex);
    traced.append({QString::fromLatin1(operation), handle, QString::fromUtf8(detail)});
}

// The calls made so far, without the pictures unless asked for. The first
// media object of the process (again and again in a test) brings the
// library up; that is not looked at here.
QList<Call> calls(bool pictures = false)
{
    std::lock_guard<std::mutex> locker(traceMutex);
    QList<Call> found;
    // qAsConst keeps the loop from detaching the shared list, which would copy it.
    for (const Call &call : qAsConst(traced)) {
        if (call.operation == QLatin1String("Initialize"))
            continue;
        if (pictures || call.operation != QLatin1String("InputVideoData"))
            found.append(call);
    }
    return found;
}

// Names alone, in the order of the calls, so comparing this list checks the sequence as well as
// the set.
QStringList operations(bool pictures = false)
{
    QStringList names;
    for (const Call &call : calls(pictures))
        names << call.operation;
    return names;
}

int pictureCalls()
{
    // The difference of the two counts is the number of InputVideoData calls: with five calls of
    // which two are pictures, 5 - 3 = 2. "Initialize" is missing from both counts and so does not
    // disturb it.
    return calls(true).size() - calls(false).size();
}

void clearCalls()
{
    std::lock_guard<std::mutex> locker(traceMutex);
    traced.clear();
}

// Collects response maps on the test's thread, wherever they are emitted.
class Responses : public QObject
{
    Q_OBJECT

public:
    // A template, because the push and pull classes are each connected through their own
    // callResponseChanged. Passing this as context makes the lambda run on this object's thread,
    // queued when the emit happens on another, so maps needs no lock.
    template<class Stream> explicit Responses(Stream *stream)
    {
        connect(stream, &Stream::callResponseChanged, this,
                [this](const QVariantMap &map) { maps.append(map); });
    }
    // Keeps the order of arrival, so first() is the earliest response of that type.
    QList<QVariantMap> ofType(const QString &type) const
    {
        QList<QVariantMap> found;
        for (const QVariantMap &map : maps) {
            if (map.value(QStringLiteral("type")).toString() == type)
                found.append(map);
        }
        return found;
    }
    QList<QVariantMap> maps;
};

class TestPush : public HxPushStreamWebRtc
{
public:
    // d_ptr is typed for a base class; the cast holds because the object is built as a push stream
    // and so carries that private class.
    HxPushStreamWebRtcPrivate *priv() { return static_cast<HxPushStreamWebRtcPrivate *>(d_ptr.data()); }
    // Read atomically, since the handle may change on another thread. It is 0 while the stream has
    // no role, and above 0 during a call.
    int handle() { return priv()->handle.loadAcquire(); }
};

class TestPull : public HxPullStreamWebRtc
{
public:
    HxPullStreamWebRtcPrivate *priv() { return static_cast<HxPullStreamWebRtcPrivate *>(d_ptr.data()); }
    int handle() { return priv()->handle.loadAcquire(); }
};

// The type is inserted last and so wins over a "type" already in the extra fields.
QVariantMap request(const QString &type, const QVariantMap &more = {})
{
    QVariantMap map = more;
    map.insert(QStringLiteral("type"), type);
    return map;
}

// Text that is not a JSON object gives an empty one, so a bad content fails at the comparison that
// follows and does not crash the test.
QJsonObject json(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

// The traced detail of CreateRoleHandle for a publisher: the configuration, a space and the role
// number. Publishers have role 0 and subscribers role 1, which also shows up as the detail of
// DestroyRoleHandle.
const QString publisherConfig = QStringLiteral("{\"video_device_name\":\"9527\",\"early_offer\":true} 0");

} // namespace

class tst_LiveWebRtc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void theLibraryComesUpWithTheFirstMediaObject();
    void requestsOfNoKnownTypeChangeNothing_data();
    void requestsOfNoKnownTypeChangeNothing();
    void joinOpensAPublisherThatReportsItsOffer();
    void answerHandsTheLibraryCompactJson();
    void picturesGoOutOnlyAfterTheAnswer();
    void unpubEndsThePublisherAndASecondOverCallsNothing();
    void pubOpensASubscriberAndAnswersSub();
    void reportsOfAnotherRoleAreIgnored();
    void aFailedConnectionEndsTheCall();
    void requestsOfAnotherCallAreIgnored();
    void theSameCallOpenedAgainEndsItsFirstRole();
    void sdpsAreLoggedByLengthOnly();
    void destroyingAStreamEndsItsRole();
    void pushAndPullConnectThroughTheirMaps();
};

void tst_LiveWebRtc::initTestCase()
{
    // Without the variable, PulseAudio clients would look for the session's usual sound server.
    // Failing here stops the whole run before a stream exists.
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "runs with its own PulseAudio daemon");
    // Set before the first stream is made, so that no call goes unseen.
    ConmicSetTraceHook(&traceCall, nullptr);
}

void tst_LiveWebRtc::init()
{
    // Runs before each test and each data row, so traces from the one before do not count.
    clearCalls();
}

void tst_LiveWebRtc::cleanupTestCase()
{
    // Taken out before the process ends, because traced and its mutex are statics that are
    // destroyed at exit.
    ConmicSetTraceHook(nullptr, nullptr);
}

void tst_LiveWebRtc::theLibraryComesUpWithTheFirstMediaObject()
{
    HxTestLogCapture log;
    // Making a stream is enough to bring the library up; no request is sent. The capture above has
    // to exist first to see the report.
    TestPush push;
    QTRY_VERIFY_WITH_TIMEOUT(!log.matching(QStringLiteral("GlobalObserver: 0 ready")).isEmpty(), 10000);
    QVERIFY2(log.matching(QStringLiteral("GlobalObserver: 2")).isEmpty(), qPrintable(log.text()));
}

void tst_LiveWebRtc::requestsOfNoKnownTypeChangeNothing_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::newRow("no type") << QVariantMap {{QStringLiteral("sdp"), QStringLiteral("v=0")}};
    QTest::newRow("candidate") << request(QStringLiteral("candidate"),
                                          {{QStringLiteral("sdp"), QStringLiteral("x")}});
    // Types are matched with their case, so "JOIN" is not "join".
    QTest::newRow("upper case") << request(QStringLiteral("JOIN"));
    // "sub" is what a pull stream answers with; coming in as a request it means nothing.
    QTest::newRow("a response type") << request(QStringLiteral("sub"));
    QTest::newRow("empty") << QVariantMap();
}

void tst_LiveWebRtc::requestsOfNoKnownTypeChangeNothing()
{
    QFETCH(QVariantMap, map);
    TestPush push;
    TestPull pull;
    Responses pushed(&push);
    Responses pulled(&pull);
    push.setCallRequest(map);
    pull.setCallRequest(map);
    // Gives a response emitted late the time to arrive; without the wait the empty lists would
    // prove little.
    QTest::qWait(50);
    QVERIFY(calls(true).isEmpty());
    QVERIFY(pushed.maps.isEmpty());
    QVERIFY(pulled.maps.isEmpty());
    QCOMPARE(push.handle(), 0);
    QCOMPARE(pull.handle(), 0);
}

void tst_LiveWebRtc::joinOpensAPublisherThatReportsItsOffer()
{
    TestPush push;
    Responses responses(&push);
    // Switching the stream on or off has nothing to do with the call.
    push.setActive(true);
    push.setActive(false);
    QVERIFY(calls().isEmpty());

    push.setCallRequest(request(QStringLiteral("join")));
    // The role exists as soon as setCallRequest() returns, so the handle and the two calls are
    // checked without waiting.
    const int handle = push.handle();
    QVERIFY(handle > 0);
    QCOMPARE(operations(),
             (QStringList {QStringLiteral("CreateRoleHandle"), QStringLiteral("StartPublish")}));
    QCOMPARE(calls().at(0).detail, publisherConfig);
    QCOMPARE(calls().at(1).handle, handle);

    // The library produces the offer on its own time, after StartPublish has returned.
    QTRY_COMPARE_WITH_TIMEOUT(responses.ofType(QStringLiteral("offer")).size(), 1, 10000);
    // Time for a second offer to show up, which the next check rules out, and for candidates to
    // come in.
    QTest::qWait(100);
    QCOMPARE(responses.ofType(QStringLiteral("offer")).size(), 1);
    const QVariantMap offer = responses.ofType(QStringLiteral("offer")).first();
    QCOMPARE(offer.size(), 2);
    // The content is JSON as text, not a nested map, so whoever receives it has to parse it.
    QCOMPARE(offer.value(QStringLiteral("content")).type(), QVariant::String);
    QCOMPARE(json(offer.value(QStringLiteral("content"))).value(QStringLiteral("type")).toString(),
             QStringLiteral("offer"));
    const QList<QVariantMap> candidates = responses.ofType(QStringLiteral("candidateFromPush"));
    QVERIFY(!candidates.isEmpty());
    // The offer does not wait for the gathering: candidates follow it.
    QVERIFY(responses.maps.indexOf(offer) < responses.maps.indexOf(candidates.last()));
    for (const QVariantMap &candidate : candidates) {
        QCOMPARE(candidate.size(), 2);
        const QJsonObject fields = json(candidate.value(QStringLiteral("content")));
        // The spaces on both sides make sure that the loopback address is a whole field of the
        // candidate line, not part of a longer one.
        QVERIFY(fields.value(QStringLiteral("candidate")).toString().contains(QStringLiteral(" 127.0.0.1 ")));
        QVERIFY(fields.contains(QStringLiteral("sdpMid")));
        QVERIFY(fields.contains(QStringLiteral("sdpMLineIndex")));
    }
    QVERIFY(responses.ofType(QStringLiteral("overFromPush")).isEmpty());
}

void tst_LiveWebRtc::answerHandsTheLibraryCompactJson()
{
    TestPush push;
    push.setCallRequest(request(QStringLiteral("join")));
    const int handle = push.handle();
    // Drops CreateRoleHandle and StartPublish, leaving just what the answer causes.
    clearCalls();
    push.setCallRequest(
        request(QStringLiteral("answer"), {{QStringLiteral("sdp"), QStringLiteral("v=0\r\ns=-\r\n")}}));
    QCOMPARE(operations(), QStringList {QStringLiteral("SetRemoteSdp")});
    QCOMPARE(calls().first().handle, handle);
    // The keys come out in alphabetical order, as QJsonObject keeps them, so sdp stands before
    // type. The line ends of the SDP appear as the escapes \r\n inside the string.
    QCOMPARE(calls().first().detail, QStringLiteral(R"({"sdp":"v=0\r\ns=-\r\n","type":"answer"})"));

    TestPull pull;
    // The pull stream needs a role before it can take an offer, and "pub" is what opens one.
    pull.setCallRequest(request(QStringLiteral("pub")));
    clearCalls();
    pull.setCallRequest(
        request(QStringLiteral("offer"), {{QStringLiteral("sdp"), QStringLiteral("v=0\r\n\"q\"")}}));
    QCOMPARE(operations(), QStringList {QStringLiteral("SetRemoteSdp")});
    QCOMPARE(calls().first().handle, pull.handle());
    // The quotes in the SDP have to come out escaped, or the library would get broken JSON.
    QCOMPARE(calls().first().detail, QStringLiteral(R"({"sdp":"v=0\r\n\"q\"","type":"offer"})"));
}

void tst_LiveWebRtc::picturesGoOutOnlyAfterTheAnswer()
{
    TestPush push;
    push.setResolution(QSize(1280, 720));
    push.setFps(30);
    // One 4:2:0 picture of 1280x720: 1280 * 720 * 3 / 2 = 1382400 bytes, exactly what the stream
    // expects at this resolution.
    const QByteArray picture(1280 * 720 * 3 / 2, char(100));
    push.presentVideoEvent(nullptr, 0, picture.constData(), picture.size());
    push.setCallRequest(request(QStringLiteral("join")));
    // One picture was offered before the call and this one after "join" but before an answer;
    // neither may reach the library.
    push.presentVideoEvent(nullptr, 0, picture.constData(), picture.size());
    QCOMPARE(pictureCalls(), 0);

    push.setCallRequest(
        request(QStringLiteral("answer"), {{QStringLiteral("sdp"), QStringLiteral("v=0\r\n")}}));
    push.presentVideoEvent(nullptr, 0, picture.constData(), picture.size());
    QCOMPARE(pictureCalls(), 1);
    // The size and frame rate come from setResolution() and setFps(); the event itself carries
    // only the bytes.
    QCOMPARE(calls(true).last().detail, QStringLiteral("1280x720 30"));
    QCOMPARE(calls(true).last().handle, push.handle());
    // One byte short, no data, or no frame rate: dropped.
    push.presentVideoEvent(nullptr, 0, picture.constData(), picture.size() - 1);
    push.presentVideoEvent(nullptr, 0, nullptr, picture.size());
    push.setFps(0);
    push.presentVideoEvent(nullptr, 0, picture.constData(), picture.size());
    QCOMPARE(pictureCalls(), 1);

    // A new call starts unanswered, even after an answer that came between
    // calls.
    push.setFps(30);
    push.setCallRequest(request(QStringLiteral("over")));
    // With no call open, this answer must not be remembered; if it were, the "join" below would
    // begin as already answered and the picture would go out.
    push.setCallRequest(
        request(QStringLiteral("answer"), {{QStringLiteral("sdp"), QStringLiteral("v=0\r\n")}}));
    push.setCallRequest(request(QStringLiteral("join")));
    push.presentVideoEvent(nullptr, 0, picture.constData(), picture.size());
    QCOMPARE(pictureCalls(), 1);
}

void tst_LiveWebRtc::unpubEndsThePublisherAndASecondOverCallsNothing()
{
    TestPush push;
    push.setCallRequest(request(QStringLiteral("join")));
    const int handle = push.handle();
    clearCalls();
    // The "join" named no fid, so a request with any fid still belongs to this call.
    push.setCallRequest(
        request(QStringLiteral("unpub"), {{QStringLiteral("fid"), QStringLiteral("anyone")}}));
    // The order matters: the role is stopped while its handle is still valid, and destroyed after
    // that.
    QCOMPARE(operations(),
             (QStringList {QStringLiteral("StopPublish"), QStringLiteral("DestroyRoleHandle")}));
    QCOMPARE(calls().at(0).handle, handle);
    QCOMPARE(calls().at(1).handle, handle);
    QCOMPARE(calls().at(1).detail, QStringLiteral("0"));
    QCOMPARE(push.handle(), 0);
    clearCalls();
    // With no role left, "over" has nothing to end, however often it comes.
    push.setCallRequest(request(QStringLiteral("over")));
    push.setCallRequest(request(QStringLiteral("over")));
    QVERIFY(calls().isEmpty());
}

void tst_LiveWebRtc::pubOpensASubscriberAndAnswersSub()
{
    TestPull pull;
    Responses responses(&pull);
    QCOMPARE(pull.mixerChannel(), HxMediaSource::WebRtcChannel);
    pull.setCallRequest(request(QStringLiteral("pub"), {{QStringLiteral("fid"), QStringLiteral("s1")}}));
    QVERIFY(pull.handle() > 0);
    QCOMPARE(operations(),
             (QStringList {QStringLiteral("CreateRoleHandle"), QStringLiteral("StartSubscribe")}));
    // The same form as publisherConfig, here with role 1 for a subscriber.
    QCOMPARE(calls().at(0).detail, QStringLiteral(" 1"));
    // Not waited for: "sub" is emitted before setCallRequest() returns.
    QCOMPARE(responses.maps.size(), 1);
    QCOMPARE(responses.maps.first(),
             (QVariantMap {{QStringLiteral("type"), QStringLiteral("sub")},
                           {QStringLiteral("content"), QString()}}));
    clearCalls();
    pull.setCallRequest(request(QStringLiteral("unpub"), {{QStringLiteral("fid"), QStringLiteral("s1")}}));
    QCOMPARE(operations(),
             (QStringList {QStringLiteral("StopSubscribe"), QStringLiteral("DestroyRoleHandle")}));
    QCOMPARE(calls().at(1).detail, QStringLiteral("1"));
    QCOMPARE(pull.handle(), 0);
}

void tst_LiveWebRtc::reportsOfAnotherRoleAreIgnored()
{
    TestPull pull;
    Responses responses(&pull);
    pull.setCallRequest(request(QStringLiteral("pub")));
    // Throws away the "sub" that opening the role gave, so that the list is empty before the
    // reports.
    responses.maps.clear();
    const int handle = pull.handle();
    // Feeds a report in directly, under a handle that is not this stream's. A report for a role
    // that has already been replaced has to be dropped in the same way.
    pull.priv()->OnChannelEvent(handle + 1000, ChannelObserver::LocalCandidate, "{\"candidate\":\"x\"}");
    pull.priv()->OnChannelEvent(handle + 1000, ChannelObserver::ConnectionFailed, "no");
    // The right handle, but an event number that the stream does not act on.
    pull.priv()->OnChannelEvent(handle, 5, "something else");
    QTest::qWait(20);
    QVERIFY(responses.maps.isEmpty());
    // The failure reported under the foreign handle must not have ended this role.
    QCOMPARE(pull.handle(), handle);
    // The same report under the stream's own handle does get through, which shows that the handle
    // made the difference. Its text becomes the content unchanged.
    pull.priv()->OnChannelEvent(handle, ChannelObserver::LocalCandidate, "{\"candidate\":\"x\"}");
    QTRY_COMPARE(responses.maps.size(), 1);
    QCOMPARE(responses.maps.first(),
             (QVariantMap {{QStringLiteral("type"), QStringLiteral("candidateFromPull")},
                           {QStringLiteral("content"), QStringLiteral("{\"candidate\":\"x\"}")}}));
}

void tst_LiveWebRtc::aFailedConnectionEndsTheCall()
{
    TestPull pull;
    Responses pulled(&pull);
    pull.setCallRequest(request(QStringLiteral("pub")));
    const int subscriber = pull.handle();
    clearCalls();
    pull.priv()->OnChannelEvent(subscriber, ChannelObserver::ConnectionFailed, "ICE failed");
    // The role is already gone when the report handler returns, while the map for the other side
    // may arrive later and is waited for.
    QCOMPARE(pull.handle(), 0);
    QCOMPARE(operations(),
             (QStringList {QStringLiteral("StopSubscribe"), QStringLiteral("DestroyRoleHandle")}));
    QTRY_COMPARE(pulled.ofType(QStringLiteral("overFromPull")).size(), 1);
    QCOMPARE(
        pulled.ofType(QStringLiteral("overFromPull")).first().value(QStringLiteral("content")).toString(),
        QString());

    TestPush push;
    Responses pushed(&push);
    push.setResolution(QSize(320, 240));
    push.setFps(15);
    push.setCallRequest(request(QStringLiteral("join")));
    // Answers the call before it fails, so that the end of this test can show that the failure
    // also forgets the answer.
    push.setCallRequest(
        request(QStringLiteral("answer"), {{QStringLiteral("sdp"), QStringLiteral("v=0\r\n")}}));
    const int publisher = push.handle();
    clearCalls();
    push.priv()->OnChannelEvent(publisher, ChannelObserver::ConnectionFailed, "ICE failed");
    QCOMPARE(push.handle(), 0);
    QCOMPARE(operations(),
             (QStringList {QStringLiteral("StopPublish"), QStringLiteral("DestroyRoleHandle")}));
    QTRY_COMPARE(pushed.ofType(QStringLiteral("overFromPush")).size(), 1);
    // The next call is not answered yet.
    push.setCallRequest(request(QStringLiteral("join")));
    // Exactly 320 * 240 * 3 / 2 = 115200 bytes with a size and rate set, so only the missing
    // answer can hold this picture back.
    const QByteArray picture(320 * 240 * 3 / 2, '\0');
    push.presentVideoEvent(nullptr, 0, picture.constData(), picture.size());
    QCOMPARE(pictureCalls(), 0);
}

void tst_LiveWebRtc::requestsOfAnotherCallAreIgnored()
{
    const QVariantMap call {{QStringLiteral("rid"), QStringLiteral("room-1")},
                            {QStringLiteral("tid"), QStringLiteral("teacher-1")},
                            {QStringLiteral("fid"), QStringLiteral("student-1")}};
    // Copies the call and changes a single key, so each refusal below is down to that one field.
    const auto other = [&](const QString &key, const QString &value) {
        QVariantMap map = call;
        map.insert(key, value);
        return map;
    };

    TestPush push;
    push.setCallRequest(request(QStringLiteral("join"), call));
    const int publisher = push.handle();
    clearCalls();
    push.setCallRequest(
        request(QStringLiteral("unpub"), other(QStringLiteral("rid"), QStringLiteral("room-2"))));
    push.setCallRequest(
        request(QStringLiteral("answer"), other(QStringLiteral("tid"), QStringLiteral("teacher-2"))));
    // A "join" for another call does not replace the running one. Without any naming fields it
    // would reopen the role, as theSameCallOpenedAgainEndsItsFirstRole() shows.
    push.setCallRequest(
        request(QStringLiteral("join"), other(QStringLiteral("rid"), QStringLiteral("room-2"))));
    QVERIFY(calls().isEmpty());
    QCOMPARE(push.handle(), publisher);
    // The call's own requests, and those that name less, still reach it.
    push.setCallRequest(request(QStringLiteral("answer"),
                                {{QStringLiteral("sdp"), QStringLiteral("v=0\r\n")},
                                 {QStringLiteral("rid"), QStringLiteral("room-1")}}));
    QCOMPARE(operations(), QStringList {QStringLiteral("SetRemoteSdp")});
    push.setCallRequest(request(QStringLiteral("over")));
    QCOMPARE(push.handle(), 0);

    TestPull pull;
    Responses pulled(&pull);
    pull.setCallRequest(request(QStringLiteral("pub"), call));
    const int subscriber = pull.handle();
    // Forgets the first "sub", so that the count at the end sees only the one from the new call.
    pulled.maps.clear();
    clearCalls();
    // Another publisher's stream neither ends nor takes over this one.
    pull.setCallRequest(
        request(QStringLiteral("unpub"), other(QStringLiteral("fid"), QStringLiteral("student-2"))));
    pull.setCallRequest(
        request(QStringLiteral("pub"), other(QStringLiteral("fid"), QStringLiteral("student-2"))));
    pull.setCallRequest(
        request(QStringLiteral("offer"), other(QStringLiteral("rid"), QStringLiteral("room-2"))));
    QVERIFY(calls().isEmpty());
    QVERIFY(pulled.maps.isEmpty());
    QCOMPARE(pull.handle(), subscriber);
    // Naming just the matching fid is enough to end the call.
    pull.setCallRequest(
        request(QStringLiteral("unpub"), {{QStringLiteral("fid"), QStringLiteral("student-1")}}));
    QCOMPARE(pull.handle(), 0);
    // Once it is over, another one may begin.
    pull.setCallRequest(
        request(QStringLiteral("pub"), other(QStringLiteral("fid"), QStringLiteral("student-2"))));
    QVERIFY(pull.handle() > 0);
    // One for the call just opened; the "pub" refused earlier was not answered.
    QCOMPARE(pulled.ofType(QStringLiteral("sub")).size(), 1);
}

void tst_LiveWebRtc::theSameCallOpenedAgainEndsItsFirstRole()
{
    TestPush push;
    push.setCallRequest(request(QStringLiteral("join")));
    const int first = push.handle();
    push.setCallRequest(request(QStringLiteral("join")));
    const int second = push.handle();
    // A new role gets a new handle, which lets late reports for the first role be told apart.
    QVERIFY(second > 0 && second != first);
    // The first role is stopped and destroyed completely before the second is created, so the
    // stream never holds two.
    QCOMPARE(operations(),
             (QStringList {QStringLiteral("CreateRoleHandle"), QStringLiteral("StartPublish"),
                           QStringLiteral("StopPublish"), QStringLiteral("DestroyRoleHandle"),
                           QStringLiteral("CreateRoleHandle"), QStringLiteral("StartPublish")}));
    // Index 3 is the DestroyRoleHandle in the sequence above; it has to carry the old handle, not
    // the new one.
    QCOMPARE(calls().at(3).handle, first);

    clearCalls();
    TestPull pull;
    Responses pulled(&pull);
    pull.setCallRequest(request(QStringLiteral("pub"), {{QStringLiteral("fid"), QStringLiteral("s1")}}));
    const int subscriber = pull.handle();
    pull.setCallRequest(request(QStringLiteral("pub"), {{QStringLiteral("fid"), QStringLiteral("s1")}}));
    QVERIFY(pull.handle() != subscriber);
    // Skips the create and start of the first subscriber; the next two calls are its end.
    QCOMPARE(operations().mid(2, 2),
             (QStringList {QStringLiteral("StopSubscribe"), QStringLiteral("DestroyRoleHandle")}));
    // Each "pub" is answered, the repeated one too.
    QCOMPARE(pulled.ofType(QStringLiteral("sub")).size(), 2);
}

void tst_LiveWebRtc::sdpsAreLoggedByLengthOnly()
{
    // Turns the debug lines on. Were they off, the search for SDP text below would find nothing
    // for the wrong reason.
    QLoggingCategory::setFilterRules(QStringLiteral("Hx.*.debug=true\nconmic.debug=true"));
    HxTestLogCapture log;
    TestPush push;
    Responses responses(&push);
    push.setCallRequest(request(QStringLiteral("join")));
    QTRY_COMPARE_WITH_TIMEOUT(responses.ofType(QStringLiteral("offer")).size(), 1, 10000);
    const QString sdp
        = json(responses.ofType(QStringLiteral("offer")).first().value(QStringLiteral("content")))
              .value(QStringLiteral("sdp"))
              .toString();
    // The library's own offer text goes back in as the answer, which puts a full SDP through the
    // receiving path too.
    push.setCallRequest(request(QStringLiteral("answer"), {{QStringLiteral("sdp"), sdp}}));
    // These three waits make sure that the lines about the SDPs have been written before the log
    // is searched for what must not be in it.
    QTRY_VERIFY(!log.matching(QStringLiteral("send offer to MQTT server")).isEmpty());
    QTRY_VERIFY(!log.matching(QStringLiteral("receive answer from MQTT server")).isEmpty());
    QTRY_VERIFY(!log.matching(QStringLiteral("bytes>")).isEmpty());
    // "v=0" opens an SDP, and the other two are attributes that a WebRTC one carries, so a logged
    // SDP would match at least one of them.
    for (const QString &secret :
         {QStringLiteral("ice-pwd"), QStringLiteral("fingerprint"), QStringLiteral("v=0")})
        QVERIFY2(log.matching(secret).isEmpty(), qPrintable(log.matching(secret).join('\n')));
    // Empty rules bring back the default logging for the tests that follow.
    QLoggingCategory::setFilterRules(QString());
}

void tst_LiveWebRtc::destroyingAStreamEndsItsRole()
{
    auto push = std::make_unique<TestPush>();
    push->setCallRequest(request(QStringLiteral("join")));
    const int publisher = push->handle();
    auto pull = std::make_unique<TestPull>();
    pull->setCallRequest(request(QStringLiteral("pub")));
    const int subscriber = pull->handle();
    clearCalls();
    // No "over" was sent: the destructor has to end the role itself. Destroying one stream after
    // the other fixes the order of the four calls.
    push.reset();
    pull.reset();
    QCOMPARE(operations(),
             (QStringList {QStringLiteral("StopPublish"), QStringLiteral("DestroyRoleHandle"),
                           QStringLiteral("StopSubscribe"), QStringLiteral("DestroyRoleHandle")}));
    QCOMPARE(calls().at(1).handle, publisher);
    QCOMPARE(calls().at(3).handle, subscriber);
}

void tst_LiveWebRtc::pushAndPullConnectThroughTheirMaps()
{
    ConmicTonePlayer tone;
    QVERIFY(tone.isPlaying());
    TestPush push;
    TestPull pull;
    HxLiveTestAudioSink sink;
    pull.addSink(&sink);
    // The signalling in between: each side's responses become the other's
    // requests, as the chat room and its server would pass them on.
    const auto sdpOf = [](const QVariantMap &response) {
        // Responses carry the SDP inside JSON text, while requests want it bare under "sdp", so it
        // is unpacked on the way.
        return json(response.value(QStringLiteral("content"))).value(QStringLiteral("sdp")).toString();
    };
    // Only the offer is passed on. The candidate maps stop here, and as requests they would change
    // nothing anyway.
    connect(&push, &HxPushStreamWebRtc::callResponseChanged, &pull, [&](const QVariantMap &response) {
        if (response.value(QStringLiteral("type")).toString() == QLatin1String("offer"))
            pull.setCallRequest(request(QStringLiteral("offer"), {{QStringLiteral("sdp"), sdpOf(response)}}));
    });
    // Together the two connections run the exchange: "pub" gives "sub", which becomes "join"; that
    // gives the offer, and its answer goes back to the push stream.
    connect(&pull, &HxPullStreamWebRtc::callResponseChanged, &push, [&](const QVariantMap &response) {
        const QString type = response.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("sub"))
            push.setCallRequest(request(QStringLiteral("join")));
        else if (type == QLatin1String("answer"))
            push.setCallRequest(
                request(QStringLiteral("answer"), {{QStringLiteral("sdp"), sdpOf(response)}}));
    });
    push.setResolution(QSize(320, 240));
    push.setFps(30);
    // Sets the whole chain off. The connections have to be in place by now, because "sub" is
    // emitted inside this call.
    pull.setCallRequest(request(QStringLiteral("pub")));

    // Pictures go out while the tone comes back through the subscriber.
    const QByteArray picture(320 * 240 * 3 / 2, char(120));
    QElapsedTimer clock;
    clock.start();
    // Runs until the tone is heard at the sink, for 15 s at most. Pictures offered before the
    // answer are dropped, so the loop can start at once; 33 ms a turn is close to the 30 pictures
    // a second set above.
    while (clock.elapsed() < 15000 && sink.peakSince(0) < 6000) {
        push.presentVideoEvent(nullptr, 0, picture.constData(), picture.size());
        QTest::qWait(33);
    }
    QVERIFY2(sink.peakSince(0) >= 6000, qPrintable(QString::number(sink.peakSince(0))));
    QVERIFY(pictureCalls() > 0);
    QCOMPARE(sink.lastSource, &pull);
    long long now = 0;
    HX_GetCurrentTime(now);
    for (const HxLiveTestAudioSink::Block &block : qAsConst(sink.blocks)) {
        QCOMPARE(block.size % 4, 0);
        // Stamps are in milliseconds. The first blocks may be as old as the loop ran, up to 15 s,
        // so the limit is 20 s.
        QVERIFY(qAbs(block.pts - now) < 20000);
    }

    // "over" ends both sides.
    clearCalls();
    push.setCallRequest(request(QStringLiteral("over")));
    // The connections above do not forward "over", so each side is told on its own.
    pull.setCallRequest(request(QStringLiteral("over")));
    QCOMPARE(push.handle(), 0);
    QCOMPARE(pull.handle(), 0);
    QCOMPARE(operations().count(QStringLiteral("DestroyRoleHandle")), 2);
    QTest::qWait(100); // sound already decoded may still land
    // Counted only after the late blocks have landed; from here on a single new block means that
    // the subscriber is still running.
    const int blocks = sink.blocks.size();
    QTest::qWait(300);
    QCOMPARE(sink.blocks.size(), blocks);
}

// A QCoreApplication is enough: the tests need an event loop for queued responses, but no display.
QTEST_GUILESS_MAIN(tst_LiveWebRtc)
#include "tst_live_webrtc.moc"
