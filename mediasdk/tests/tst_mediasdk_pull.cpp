// The old pull family on streams that ffmpeg publishes to a private
// nginx-rtmp server, and on servers that misbehave.
#include "hxplayertestutils.h"
#include "hxtestffmpeg.h"
#include "hxtestprocess.h"
#include "hxtestrtmpserver.h"
#include "hxtestutils.h"
#include "mediasdk.h"

#include <QElapsedTimer>
#include <QtTest>

#include <future>

namespace {

// Runs the pull calls against live and broken RTMP servers. TestPull starts one server for all
// tests, publish() sends a generated stream to it, and a test opens that stream through a Pull,
// whose recorder collects what the callbacks deliver. The order is init, start, stop; a start
// without a successful init is refused. Events reach the process-wide HxEventLog, which is emptied
// before each test, so a count belongs to the running test alone. HxBadServer takes the server's
// place where an init has to fail.
struct Pull
{
    HX_HANDLE h = HX_CreatePull();
    HxMediaRecorder recorder;

    // The callbacks get the address of the recorder member, so a Pull has to stay where it was
    // built for as long as its handle lives.
    Pull() { HX_SetCALLBACK_PULL(h, &HxMediaRecorder::video, &HxMediaRecorder::audio, &recorder); }
    // The results are ignored, since a test may have stopped the pull already or never opened it.
    // The recorder is destroyed after this body, so it outlives the handle that points to it.
    ~Pull()
    {
        HX_StopPull(h);
        HX_ReleasePull(h);
    }
};

} // namespace

class TestPull : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { HxEventLog::instance().clear(); }

    void pullsAStream();
    void picturesGoOnWithoutSound();
    void stopAndRestart();
    void badServers_data();
    void badServers();
    void silentServerWithoutTimeOut();
    void refusesBadHandles();

private:
    HxTestProcess *publish(const QString &stream);
    bool openWhilePublished(HX_HANDLE h, const QString &url, bool audio);

    HxTestRtmpServer m_server;
};

// A server that does not start fails this function, and QtTest then runs none of the tests.
void TestPull::initTestCase()
{
    HX_InitSDK();
    HxEventLog::instance().install();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestPull::cleanupTestCase()
{
    m_server.stop();
    HX_UnInitSDK();
}

// Returns null after a warning when the publisher cannot be started, so callers check the result.
// They count on the stream running until they call stop().
HxTestProcess *TestPull::publish(const QString &stream)
{
    HxTestMediaOptions options;
    options.seconds = 0;
    options.videoSize = QSize(320, 240);
    options.frameRate = 25;
    // With 25 pictures a second this gives one key frame a second, so a pull that joins late soon
    // finds a picture it can begin with.
    options.keyFrameInterval = 25;
    QString error;
    HxTestProcess *publisher = HxTestFfmpeg::startPublisher(m_server.rtmpUrl(stream), options, this, &error);
    if (!publisher)
        qWarning("publisher: %s", qPrintable(error));
    return publisher;
}

// Tries up to five times on the same handle, which relies on a failed init leaving the handle fit
// for another one. False means that all five failed.
bool TestPull::openWhilePublished(HX_HANDLE h, const QString &url, bool audio)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (HX_InitPull(h, url.toUtf8().constData(), nullptr, audio, 8000) == 0)
            return true;
        QTest::qWait(300); // the publisher may not be up yet: try again shortly
    }
    return false;
}

void TestPull::pullsAStream()
{
    HxTestProcess *publisher = publish("pulls");
    QVERIFY(publisher);
    Pull pull;
    // Set before the start, so that the very first picture is already held to this size.
    pull.recorder.expectWidth = 320;
    pull.recorder.expectHeight = 240;
    QVERIFY(openWhilePublished(pull.h, m_server.rtmpUrl("pulls"), true));
    QCOMPARE(HX_StartPull(pull.h), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pull.recorder.videoFrames > 10, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(pull.recorder.peak > 1000, 5000);
    // Counting begins once pictures flow, which keeps the start-up out of the rate. Dividing by
    // the measured time evens out a wait that overshoots: 50 pictures in 2010 ms give 24.9 a
    // second.
    const int before = pull.recorder.videoFrames;
    QElapsedTimer timer;
    timer.start();
    QTest::qWait(2000);
    const double perSecond = (pull.recorder.videoFrames - before) * 1000.0 / timer.elapsed();
    QVERIFY2(perSecond > 18 && perSecond < 32, qPrintable(QString::number(perSecond)));
    QVERIFY(!pull.recorder.badFrame);
    QCOMPARE(pull.recorder.lastAudioCount.load(), 2048);

    publisher->stop();
    // The end of the stream has to reach the application as an event of this handle, and the last
    // one logged has to be an error.
    QTRY_COMPARE_WITH_TIMEOUT(HxEventLog::instance().count(pull.h, OBJ_TYPE_PULL, 0), 1, 15000);
    const std::vector<HxPlayerEvent> events = HxEventLog::instance().eventsOf(pull.h);
    QCOMPARE(events.back().infoType, int(INFO_TYPE_ERROR));
}

void TestPull::picturesGoOnWithoutSound()
{
    HxTestProcess *publisher = publish("silent");
    QVERIFY(publisher);
    Pull pull;
    QVERIFY(openWhilePublished(pull.h, m_server.rtmpUrl("silent"), false));
    QCOMPARE(HX_StartPull(pull.h), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pull.recorder.videoFrames > 10, 10000);
    // Past the point where 131 audio packets (about three seconds) would
    // have filled the audio list: 90 more pictures at 25 a second.
    const int started = pull.recorder.videoFrames;
    // 90 pictures at 25 a second take 3.6 seconds, which is beyond those three seconds.
    QTRY_VERIFY_WITH_TIMEOUT(pull.recorder.videoFrames > started + 90, 8000);
    // A second count shows that the pictures still come at full rate and do not merely trickle in.
    const int before = pull.recorder.videoFrames;
    QTest::qWait(1000);
    const int perSecond = pull.recorder.videoFrames - before;
    QVERIFY2(perSecond > 15 && perSecond < 35, qPrintable(QString::number(perSecond)));
    QCOMPARE(pull.recorder.audioBlocks.load(), 0);
    publisher->stop();
}

void TestPull::stopAndRestart()
{
    HxTestProcess *publisher = publish("restart");
    QVERIFY(publisher);
    Pull pull;
    QCOMPARE(HX_SetAudioVolume_PULL(pull.h, 50), -1); // before init
    QVERIFY(openWhilePublished(pull.h, m_server.rtmpUrl("restart"), true));
    // A negative volume is accepted but stored as 0. The 7 below proves that the getter really
    // writes its result.
    QCOMPARE(HX_SetAudioVolume_PULL(pull.h, -4), 0);
    int volume = 7;
    QCOMPARE(HX_GetAudioVolume_PULL(pull.h, volume), 0);
    QCOMPARE(volume, 0);
    QCOMPARE(HX_StartPull(pull.h), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pull.recorder.videoFrames > 5, 10000);
    // The callback gets the sound before the volume.
    QTRY_VERIFY_WITH_TIMEOUT(pull.recorder.peak > 1000, 5000);
    QCOMPARE(HX_StopPull(pull.h), 0);
    // Stopping twice answers 0, whereas a pull that was never opened answers -1 (see
    // refusesBadHandles()).
    QCOMPARE(HX_StopPull(pull.h), 0);
    // A stopped pull has closed its input.
    QCOMPARE(HX_ReStartPull(pull.h), -1);
    QCOMPARE(HX_StartPull(pull.h), -1);
    // A new init opens it again.
    QVERIFY(openWhilePublished(pull.h, m_server.rtmpUrl("restart"), true));
    // The recorder counts on across both runs, so only pictures above this mark come from the
    // second one.
    const int pictures = pull.recorder.videoFrames;
    QCOMPARE(HX_StartPull(pull.h), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pull.recorder.videoFrames > pictures + 5, 10000);
    publisher->stop();
}

void TestPull::badServers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("nothing listens") << "closed";
    QTest::newRow("accepts, then silent") << "silent";
    QTest::newRow("accepts, then garbage") << "garbage";
    QTest::newRow("stream not published") << "unpublished";
}

void TestPull::badServers()
{
    QFETCH(QString, kind);
    // Declared before the Pull and so destroyed after it: the server is still there while the
    // handle is released.
    std::unique_ptr<HxBadServer> server;
    QString url;
    if (kind == "closed")
        url = QString("rtmp://127.0.0.1:%1/live/x").arg(hxtest::freeLoopbackPort());
    else if (kind == "unpublished")
        url = m_server.rtmpUrl("nobody");
    else {
        server.reset(new HxBadServer(kind == "silent" ? HxBadServer::Silent : HxBadServer::Garbage));
        url = QString("rtmp://127.0.0.1:%1/live/x").arg(server->port());
    }
    Pull pull;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(HX_InitPull(pull.h, url.toUtf8().constData(), nullptr, true, 1500), -1);
    // Well above the time-out of 1500, to leave room for a slow machine, yet low enough to catch
    // an init that ignores it.
    QVERIFY2(timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(HX_StartPull(pull.h), -1);
}

// With a time-out of 0 a network address that accepts and never answers is
// still given up after a bounded wait.
void TestPull::silentServerWithoutTimeOut()
{
    HxBadServer server(HxBadServer::Silent);
    const QByteArray url = QString("rtmp://127.0.0.1:%1/live/x").arg(server.port()).toUtf8();
    Pull pull;
    QElapsedTimer timer;
    timer.start();
    // Runs on a thread of its own so that the wait for it can have a limit. The lambda refers to
    // pull and url, which are declared earlier and therefore outlive the future.
    auto init = std::async(std::launch::async,
                           [&] { return HX_InitPull(pull.h, url.constData(), nullptr, true, 0); });
    QCOMPARE(init.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    QCOMPARE(init.get(), -1);
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    // Proves that the init reached the silent server and did not fail before connecting.
    QVERIFY(server.connections() >= 1);
}

void TestPull::refusesBadHandles()
{
    int volume = 0;
    QCOMPARE(HX_SetCALLBACK_PULL(nullptr, nullptr, nullptr, nullptr), -1);
    QCOMPARE(HX_InitPull(nullptr, "rtmp://127.0.0.1/live/x", nullptr, true, 100), -1);
    QCOMPARE(HX_StartPull(nullptr), -1);
    QCOMPARE(HX_StopPull(nullptr), -1);
    QCOMPARE(HX_ReStartPull(nullptr), -1);
    QCOMPARE(HX_SetAudioVolume_PULL(nullptr, 1), -1);
    QCOMPARE(HX_GetAudioVolume_PULL(nullptr, volume), -1);
    // Has no result to compare: the test only needs it to return.
    HX_ReleasePull(nullptr);
    // From here on the handle is real but was never opened, and the calls refuse just the same.
    Pull pull;
    QCOMPARE(HX_StartPull(pull.h), -1);
    QCOMPARE(HX_StopPull(pull.h), -1);
    QCOMPARE(HX_InitPull(pull.h, nullptr, nullptr, true, 100), -1);
}

QTEST_GUILESS_MAIN(TestPull)
#include "tst_mediasdk_pull.moc"
