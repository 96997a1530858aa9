// How the RTMP push stream keeps a push alive: a broken connection, a set-up
// that fails, a stream switched off while it is being set up, SDK events, and
// a change of resolution.
#include "hxlivegateproxy.h"
#include <hxtestlogcapture.h>
#include <hxlivetestsource.h>

#include <hxpushstream.h>

#include "hxmediaobject_p.h"
#include "hxpushstream_p.h"

#include <mediasdk.h>

#include <hxtestrtmpserver.h>
#include <hxtestutils.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

// Opens up the stream's private side so that a test can play the SDK. Events enter through
// HxMediaObjectPrivate::info with a user pointer as token, and the choice of token decides whether
// they count as the stream's own or as those of one particular handle.
class TestPushStream : public HxPushStream
{
    Q_OBJECT

public:
    using HxPushStream::HxPushStream;
    void *user() const { return d_ptr->user(); }

    // The user pointer of the push handle now set up or running, or null.
    void *handleUser() const
    {
        // The stream keeps its private object as a base class pointer, so it is cast down to reach
        // record. With no record there is no handle, and the result is null.
        const auto *d = static_cast<const HxPushStreamPrivate *>(d_ptr.data());
        return d->record ? d->record->user : nullptr;
    }

    // SDK info events, from an SDK thread, with the stream's own user pointer
    // or with that of one of its handles.
    void sdkEvent(int code) { sdkEvents({code}, user()); }
    static void sdkEvents(const QList<int> &codes, void *token)
    {
        // The join makes the call return only after info() has taken all codes, in list order. The
        // stream's reaction still needs its own event loop to run, so callers wait for it or flush
        // posted events.
        std::thread([token, codes] {
            for (int code : codes)
                HxMediaObjectPrivate::info(nullptr, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, code, token);
        }).join();
    }
};

// Milliseconds from construction to each change of the stream's status.
struct StatusTimes
{
    // The clock starts before the connection is made, so each recorded change has a valid time.
    // Only changes are recorded: the status the stream has at construction gets no entry.
    explicit StatusTimes(HxLiveStream *stream)
    {
        clock.start();
        QObject::connect(stream, &HxLiveStream::statusChanged, stream, [this, stream] {
            changes.append({stream->status(), clock.elapsed()});
        });
    }
    // When the stream last went to `status`, or -1.
    qint64 last(HxLiveStream::Status status) const
    {
        // Searched from the end because a status can come up several times: after a rebuild the
        // list holds two Starting entries, and the later one is wanted.
        for (int i = changes.size() - 1; i >= 0; --i) {
            if (changes.at(i).first == status)
                return changes.at(i).second;
        }
        return -1;
    }
    int count(HxLiveStream::Status status) const
    {
        return int(std::count_if(changes.begin(), changes.end(),
                                 [status](const auto &c) { return c.first == status; }));
    }

    QElapsedTimer clock;
    // In order of arrival, so the tests can also read the sequence by index.
    QList<QPair<HxLiveStream::Status, qint64>> changes;
};

} // namespace

class tst_LivePushRetry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void brokenConnectionIsRebuiltFiveSecondsLater();
    void eventsOfAReplacedHandleAreDropped();
    void failedSetUpIsTriedAgainFiveSecondsLater();
    void switchedOffWhileBeingSetUp();
    void sdkEvents_data();
    void sdkEvents();
    void resolutionChangeRestartsTheStream();
    void switchedOffDuringTheRestart();

private:
    // Shared by the tests and cleared after each one, which is why they can compare absolute line
    // counts.
    std::unique_ptr<HxTestLogCapture> m_log;
    std::unique_ptr<HxTestRtmpServer> m_server;
};

void tst_LivePushRetry::initTestCase()
{
    // A trial handle shows whether the SDK can push at all. Skipping here skips every test of the
    // class, and the handle is released at once because nothing else owns it.
    HX_HANDLE probe = HX_CreatePush();
    if (!probe)
        QSKIP("needs the media SDK's push session");
    HX_ReleasePush(probe);
    m_log = std::make_unique<HxTestLogCapture>();
    m_server = std::make_unique<HxTestRtmpServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void tst_LivePushRetry::cleanup()
{
    // The broken connection test kills the server. If it fails before its own restart, the server
    // is brought up again here so that later tests don't fail with it.
    if (m_server && !m_server->isRunning())
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    if (m_log)
        m_log->clear();
}

void tst_LivePushRetry::brokenConnectionIsRebuiltFiveSecondsLater()
{
    const QSize size(640, 360);
    HxPushStream stream;
    stream.setResolution(size);
    stream.setUrl(QUrl(m_server->rtmpUrl(QStringLiteral("broken"))));
    HxLiveTestSource source(size, 15);
    source.addSink(&stream);
    StatusTimes times(&stream);
    QSignalSpy broken(&stream, &HxPushStream::connectionBroken);
    qint64 brokeAt = -1;
    // Read from the same clock as the status changes, so that the two times can be subtracted.
    connect(&stream, &HxPushStream::connectionBroken, this, [&] { brokeAt = times.clock.elapsed(); });
    stream.setActive(true);
    source.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(stream.isRunning(), 10000);

    // Killed only once the stream runs, so this exercises a lost connection and not a failed
    // set-up.
    m_server->kill();
    QTRY_COMPARE_WITH_TIMEOUT(broken.size(), 1, 10000);
    QVERIFY(!stream.isRunning());
    QVERIFY(stream.isActive());
    QCOMPARE(stream.status(), HxLiveStream::Stopped);
    QCOMPARE(m_log->count(QStringLiteral("I Hx.PushStream Retry now 1.")), 1);
    QTRY_COMPARE(m_log->count(QStringLiteral("HX_ReleasePush HxPushStream Handle ok.")), 1);
    // The server has to be back before the 5 s pause ends, or the first rebuild would fail and the
    // count of finished set-ups and the timing below would not hold.
    QVERIFY(m_server->restart());

    QTRY_VERIFY_WITH_TIMEOUT(stream.isRunning(), 15000);
    // The last Starting is the rebuild, not the first start. A break at 2000 ms and a Starting at
    // 7010 ms give 5010, inside the window, which allows for a timer firing slightly early and for
    // a busy machine.
    const qint64 rebuilt = times.last(HxLiveStream::Starting) - brokeAt;
    QVERIFY2(rebuilt >= 4700 && rebuilt <= 6500, qPrintable(QString::number(rebuilt)));
    QCOMPARE(broken.size(), 1);
    QCOMPARE(m_log->count(QStringLiteral("Create PushStream: Done.")), 2);
}

// The SDK reports a broken push more than once (the video and the audio
// write fail), and its events wait in a queue: those of a handle the stream
// has let go must not tear down the push that replaced it.
void tst_LivePushRetry::eventsOfAReplacedHandleAreDropped()
{
    const QSize size(640, 360);
    TestPushStream stream;
    stream.setResolution(size);
    stream.setUrl(QUrl(m_server->rtmpUrl(QStringLiteral("replaced"))));
    HxLiveTestSource source(size, 15);
    source.addSink(&stream);
    QSignalSpy broken(&stream, &HxPushStream::connectionBroken);
    stream.setActive(true);
    source.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(stream.isRunning(), 10000);
    void *first = stream.handleUser();
    QVERIFY(first);
    // The handle has a token of its own. If it shared the stream's, events of an old and a new
    // handle could not be told apart.
    QVERIFY(first != stream.user());

    // Both failures are queued before the stream sees the first one.
    TestPushStream::sdkEvents({HX_PUSH_SEND_VIDEO_DATA_ERROR, HX_PUSH_SEND_AUDIO_DATA_ERROR}, first);
    QTRY_COMPARE(broken.size(), 1);
    // Delivers whatever is still queued, so that the unchanged count proves the second failure was
    // dropped and not merely late.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(broken.size(), 1);
    QCOMPARE(m_log->count(QStringLiteral("I Hx.PushStream Retry now 1.")), 1);

    QTRY_VERIFY_WITH_TIMEOUT(stream.isRunning(), 15000);
    void *second = stream.handleUser();
    QVERIFY(second && second != first);
    // A late event of the first handle.
    TestPushStream::sdkEvents({HX_PUSH_SEND_VIDEO_DATA_ERROR}, first);
    // Waiting for the log line shows that the late event really came in. Without it the checks
    // below could pass before anything had happened.
    QTRY_COMPARE(m_log->count(QStringLiteral("W Hx.MediaObject info: 1")), 2);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(broken.size(), 1);
    QVERIFY(stream.isRunning());
    // The same token as before, together with the unchanged number of finished set-ups, shows that
    // the push was left alone and not quickly rebuilt.
    QCOMPARE(stream.handleUser(), second);
    QCOMPARE(m_log->count(QStringLiteral("Create PushStream: Done.")), 2);

    // One of the running handle still counts.
    TestPushStream::sdkEvents({HX_PUSH_SEND_VIDEO_DATA_ERROR}, second);
    QTRY_COMPARE(broken.size(), 2);
    QVERIFY(!stream.isRunning());
}

void tst_LivePushRetry::failedSetUpIsTriedAgainFiveSecondsLater()
{
    const QSize size(640, 360);
    const quint16 port = hxtest::freeLoopbackPort(); // nothing listens there yet
    HxLiveGateProxy relay(m_server->port());
    // Opened in advance so that the relay does not hold the connection back, as the gate in
    // switchedOffWhileBeingSetUp() does.
    relay.open();

    HxPushStream stream;
    stream.setResolution(size);
    stream.setUrl(QUrl(QStringLiteral("rtmp://127.0.0.1:%1/live/later").arg(port)));
    HxLiveTestSource source(size, 15);
    source.addSink(&stream);
    StatusTimes times(&stream);
    stream.setActive(true);
    source.setActive(true);
    QTRY_COMPARE(m_log->count(QStringLiteral("Deleting PushStream Handle.")), 1);
    // The failed set-up does not show in the status yet. Stopped is recorded later, between the
    // two tries, as the check of the second entry below confirms.
    QCOMPARE(stream.status(), HxLiveStream::Starting);
    QVERIFY(stream.isActive());

    // The server comes up before the next try.
    QVERIFY(relay.listen(port));
    QTRY_VERIFY_WITH_TIMEOUT(stream.isRunning(), 15000);
    QCOMPARE(m_log->count(QStringLiteral("I Hx.PushStream Retry now 2.")), 1);
    QCOMPARE(times.count(HxLiveStream::Starting), 2);
    // Entries 0 and 2 are the two Starting changes, so the pause is measured from the start of the
    // first try and not from its failure.
    const qint64 retried = times.changes.at(2).second - times.changes.at(0).second;
    QCOMPARE(times.changes.at(1).first, HxLiveStream::Stopped);
    QVERIFY2(retried >= 4700 && retried <= 6500, qPrintable(QString::number(retried)));
}

void tst_LivePushRetry::switchedOffWhileBeingSetUp()
{
    HxLiveGateProxy gate(m_server->port());
    QVERIFY(gate.listen());
    HxPushStream stream;
    stream.setResolution(QSize(640, 360));
    stream.setUrl(QUrl(QStringLiteral("rtmp://127.0.0.1:%1/live/gated").arg(gate.port())));
    stream.setActive(true);
    // The creator now waits inside the connection's set-up.
    QTRY_COMPARE(gate.connections(), 1);
    stream.setActive(false);
    // Switching off takes effect at once, although the creator is still held at the gate. Only
    // afterwards does the gate let it go on and find that its handle is no longer wanted.
    QCOMPARE(stream.status(), HxLiveStream::Stopped);
    gate.open();

    QTRY_COMPARE(m_log->count(QStringLiteral("Create PushStream: Free.")), 1);
    QTRY_COMPARE(m_log->count(QStringLiteral("D Hx.PushStream Deleting PushStream Handle.")), 1);
    QCOMPARE(m_log->count(QStringLiteral("Create PushStream: Done.")), 0);
    // The creator freed the handle itself: no deleter ran.
    QCOMPARE(m_log->count(QStringLiteral("HX_ReleasePush HxPushStream Handle.")), 0);
    // Anything the creator posted on its way out is delivered here and must not bring the stream
    // back to life.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!stream.isActive());
    QCOMPARE(stream.status(), HxLiveStream::Stopped);
}

// The last three columns are the number of times each signal is expected. A failed write counts as
// a broken connection only while the stream is active, so the last row expects no signal at all.
void tst_LivePushRetry::sdkEvents_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("audioLost");
    QTest::addColumn<int>("videoLost");
    QTest::addColumn<int>("broken");

    // The casts match the int column: Qt Test checks the type of each value streamed into a row.
    QTest::newRow("no audio") << int(HX_PUSH_SEND_NO_AUDIO_DATA_ERROR) << true << 1 << 0 << 0;
    QTest::newRow("no video") << int(HX_PUSH_SEND_NO_VIDEO_DATA_ERROR) << true << 0 << 1 << 0;
    QTest::newRow("video write failed") << int(HX_PUSH_SEND_VIDEO_DATA_ERROR) << true << 0 << 0 << 1;
    QTest::newRow("audio write failed") << int(HX_PUSH_SEND_AUDIO_DATA_ERROR) << true << 0 << 0 << 1;
    QTest::newRow("write failed while inactive")
        << int(HX_PUSH_SEND_VIDEO_DATA_ERROR) << false << 0 << 0 << 0;
}

void tst_LivePushRetry::sdkEvents()
{
    QFETCH(int, code);
    QFETCH(bool, active);
    QFETCH(int, audioLost);
    QFETCH(int, videoLost);
    QFETCH(int, broken);

    // No URL: the stream is active without a push, so the only reaction to
    // the event is the stream's own.
    TestPushStream stream;
    stream.setResolution(QSize(640, 360));
    stream.setActive(active);
    QSignalSpy audioSpy(&stream, &HxPushStream::audioDataLost);
    QSignalSpy videoSpy(&stream, &HxPushStream::videoDataLost);
    QSignalSpy brokenSpy(&stream, &HxPushStream::connectionBroken);
    // Starting without a URL already logs this line in the active rows, so the retry is measured
    // as one more than this count.
    const int emptyBefore = m_log->count(QStringLiteral("Empty RTMP Url."));

    stream.sdkEvent(code);
    QVERIFY(brokenSpy.isEmpty()); // delivered on the stream's thread, not the SDK's
    QTRY_COMPARE(m_log->count(QStringLiteral("W Hx.MediaObject info: %1").arg(code)), 1);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(audioSpy.size(), audioLost);
    QCOMPARE(videoSpy.size(), videoLost);
    QCOMPARE(brokenSpy.size(), broken);
    QCOMPARE(stream.isActive(), active);
    if (broken) {
        // 5 s later the stream tries again.
        QTest::qWait(4500);
        // Nothing may have been tried after 4.5 s, and the next line allows 2 s more, which puts
        // the retry between about 4.5 and 6.5 s after the event.
        QCOMPARE(m_log->count(QStringLiteral("Empty RTMP Url.")), emptyBefore);
        QTRY_COMPARE_WITH_TIMEOUT(m_log->count(QStringLiteral("Empty RTMP Url.")), emptyBefore + 1, 2000);
    }
}

void tst_LivePushRetry::resolutionChangeRestartsTheStream()
{
    HxPushStream stream;
    stream.setResolution(QSize(640, 360));
    stream.setUrl(QUrl(m_server->rtmpUrl(QStringLiteral("resized"))));
    HxLiveTestSource source(QSize(640, 360), 15);
    source.addSink(&stream);
    stream.setActive(true);
    source.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(stream.isRunning(), 10000);

    QStringList changes;
    QElapsedTimer clock;
    qint64 restartedAfter = -1;
    // Both signals write into one list, so their order is tested too: the stream goes off before
    // it announces the new resolution.
    connect(&stream, &HxLiveStream::activeChanged, this, [&] {
        changes << (stream.isActive() ? QStringLiteral("on") : QStringLiteral("off"));
        if (stream.isActive())
            restartedAfter = clock.elapsed();
    });
    connect(&stream, &HxLiveStream::resolutionChanged, this,
            [&] { changes << QStringLiteral("resolution"); });
    clock.start();
    stream.setResolution(QSize(960, 540));
    // The source has to follow, because the stream refuses pictures that don't fit its resolution
    // and would not run again.
    source.setPictureSize(QSize(960, 540));
    QCOMPARE(changes, QStringList({"off", "resolution"}));
    QVERIFY(!stream.isRunning());
    QCOMPARE(stream.status(), HxLiveStream::Stopped);

    QTRY_COMPARE(changes, QStringList({"off", "resolution", "on"}));
    QVERIFY2(restartedAfter >= 900 && restartedAfter < 2000, qPrintable(QString::number(restartedAfter)));
    QTRY_VERIFY_WITH_TIMEOUT(stream.isRunning(), 10000);
    // The first start at 640x360 sets another bit rate, so a single line here belongs to the
    // restart and shows that the encoder was set up for the new size.
    QCOMPARE(m_log->count(QStringLiteral("Video encode bit rate: 300,000  fps: 15")), 1);
    QCOMPARE(m_log->count(QStringLiteral("InitData: RTMP Url: %1 960x540").arg(stream.url().toString())), 1);
}

// Whoever switches the stream off while it waits to restart has the last word.
void tst_LivePushRetry::switchedOffDuringTheRestart()
{
    // No URL is needed: the restart shows in activeChanged alone, without a push.
    HxPushStream stream;
    stream.setResolution(QSize(640, 360));
    stream.setActive(true);
    QSignalSpy active(&stream, &HxLiveStream::activeChanged);
    stream.setResolution(QSize(960, 540));
    QCOMPARE(active.size(), 1);
    // The stream is already inactive, so this call emits nothing, yet it has to cancel the pending
    // restart.
    stream.setActive(false);
    // Longer than the restart's pause of about 1 s, so a restart that was not cancelled would show
    // up as a second signal.
    QTest::qWait(1500);
    QCOMPARE(active.size(), 1);
    QVERIFY(!stream.isActive());
}

QTEST_GUILESS_MAIN(tst_LivePushRetry)
#include "tst_live_pushretry.moc"
