// The RTMP pull stream on streams that ffmpeg publishes to a real nginx-rtmp
// server: pictures on a video surface, the received byte rate, the output
// device, and what it does when the publisher goes and comes back.
#include <hxtestlogcapture.h>
#include "hxlivetestsurface.h"

#include <hxpullstream.h>

#include "hxmediaobject_p.h"

#include <mediasdk.h>

#include <hxtestffmpeg.h>
#include <hxtestprocess.h>
#include <hxtestrtmpserver.h>
#include <hxtestutils.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

class TestPullStream : public HxPullStream
{
    Q_OBJECT

public:
    using HxPullStream::HxPullStream;

    // An SDK info event about this stream's player, from an SDK thread.
    void sdkEvent(OBJ_TYPE_SDK type, int value)
    {
        void *token = d_ptr->user();
        std::thread([token, type, value] {
            HxMediaObjectPrivate::info(nullptr, type, INFO_TYPE_STATE, value, token);
        }).join();
    }
};

} // namespace

class tst_LivePullStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void picturesReachTheSurface();
    void publisherGoesAndComesBack();
    void repeatedBreaksBackOff();
    void outputDevice();
    void emptyUrl();

private:
    HxTestProcess *publish(const QString &name, const QSize &size = QSize(320, 240));

    std::unique_ptr<HxTestLogCapture> m_log;
    std::unique_ptr<HxTestRtmpServer> m_server;
};

void tst_LivePullStream::initTestCase()
{
    HX_HANDLE probe = HX_CreatePullEx();
    if (!probe)
        QSKIP("needs the media SDK's live player (PullEx)");
    HX_ReleasePullEx(probe);
    if (HxTestFfmpeg::ffmpegProgram().isEmpty())
        QSKIP("ffmpeg is not installed");
    m_log = std::make_unique<HxTestLogCapture>();
    m_server = std::make_unique<HxTestRtmpServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void tst_LivePullStream::cleanup()
{
    if (m_log)
        m_log->clear();
}

HxTestProcess *tst_LivePullStream::publish(const QString &name, const QSize &size)
{
    HxTestMediaOptions options;
    options.seconds = 0; // until stopped
    options.videoSize = size;
    options.frameRate = 25;
    QString error;
    HxTestProcess *publisher = HxTestFfmpeg::startPublisher(m_server->rtmpUrl(name), options, this, &error);
    if (!publisher)
        qWarning("%s", qPrintable(error));
    return publisher;
}

void tst_LivePullStream::picturesReachTheSurface()
{
    const QSize size(320, 240);
    std::unique_ptr<HxTestProcess> publisher(publish(QStringLiteral("pictures"), size));
    QVERIFY(publisher);

    HxPullStream stream;
    HxLiveTestSurface surface;
    stream.setSurface(&surface);
    QUrl url(m_server->rtmpUrl(QStringLiteral("pictures")));
    url.setQuery(QStringLiteral("token=PULLSECRET"));
    stream.setUrl(url);
    QSignalSpy downFlow(&stream, &HxPullStream::downFlowChanged);
    stream.setActive(true);
    QVERIFY(stream.isActive());
    QCOMPARE(stream.status(), HxLiveStream::Starting);

    QTRY_VERIFY_WITH_TIMEOUT(surface.frames >= 25, 20000);
    QCOMPARE(surface.starts, 1);
    QCOMPARE(surface.startedFormat.frameSize(), size);
    QCOMPARE(surface.startedFormat.pixelFormat(), QVideoFrame::Format_YUV420P);
    QCOMPARE(surface.lastSize, size);
    QCOMPARE(surface.lastFormat, QVideoFrame::Format_YUV420P);
    QCOMPARE(surface.lastBytes.size(), size.width() * size.height() * 3 / 2);
    QCOMPARE(surface.lastBytesPerLine, size.width());
    QCOMPARE(surface.lastThread, stream.thread());
    // The test picture, not a blank one: many different luma values.
    const QByteArray luma = surface.lastBytes.left(size.width() * size.height());
    QVERIFY(QSet<char>(luma.begin(), luma.end()).size() > 50);

    QTRY_VERIFY_WITH_TIMEOUT(stream.downFlow() > 10000, 5000);
    QCOMPARE(downFlow.last().at(0).toInt(), stream.downFlow());
    QVERIFY(!stream.isRunning()); // a pull stream never says it runs

    QCOMPARE(m_log->count(QStringLiteral("InitData: RTMP Url: %1").arg(m_server->rtmpUrl("pictures"))), 1);
    QVERIFY(!m_log->text().contains(QStringLiteral("PULLSECRET")));

    stream.setActive(false);
    QCOMPARE(stream.status(), HxLiveStream::Stopped);
    QCOMPARE(stream.downFlow(), 0);
    QVERIFY(!surface.isActive());
    QTRY_COMPARE(m_log->count(QStringLiteral("Deleting HxPullStream Handle ok.")), 1);
    publisher->stop();
}

void tst_LivePullStream::publisherGoesAndComesBack()
{
    std::unique_ptr<HxTestProcess> publisher(publish(QStringLiteral("comeback")));
    QVERIFY(publisher);
    HxPullStream stream;
    HxLiveTestSurface surface;
    stream.setSurface(&surface);
    stream.setUrl(QUrl(m_server->rtmpUrl(QStringLiteral("comeback"))));
    stream.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(surface.frames >= 10, 20000);

    publisher->stop();
    publisher.reset();
    QElapsedTimer outage;
    outage.start();
    // The player sees its stream end and is set up again; without a publisher
    // that set-up fails, and is tried again every 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(m_log->count(QStringLiteral("I Hx.PullStream Retry now")) >= 1, 15000);
    QTest::qWait(qMax<qint64>(0, 8000 - outage.elapsed()));
    const int attempts = m_log->count(QStringLiteral("Creating HxPullStream Handle."));
    QVERIFY2(attempts >= 2 && attempts <= 5, qPrintable(QString::number(attempts)));

    const int framesBefore = surface.frames;
    publisher.reset(publish(QStringLiteral("comeback")));
    QVERIFY(publisher);
    QTRY_VERIFY_WITH_TIMEOUT(surface.frames >= framesBefore + 10, 25000);
    QVERIFY(stream.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(stream.downFlow() > 0, 5000);
    publisher->stop();
}

// A stream that breaks again and again before any data came is rebuilt after
// a growing pause; data coming in resets the pause.
void tst_LivePullStream::repeatedBreaksBackOff()
{
    // No URL: the stream stays active without a player, so each rebuild shows
    // only as its "Empty RTMP Url." line.
    TestPullStream stream;
    stream.setActive(true);
    const QString rebuilt = QStringLiteral("Empty RTMP Url.");
    QCOMPARE(m_log->count(rebuilt), 1);

    // Timers may fire up to 5% early (coarse timers).
    QElapsedTimer clock;
    auto breakAndTime = [&](int expectedRebuilds) -> qint64 {
        clock.start();
        stream.sdkEvent(OBJ_TYPE_PLAYER, 0);
        if (!QTest::qWaitFor([&] { return m_log->count(rebuilt) == expectedRebuilds; }, 7000))
            return -1;
        return clock.elapsed();
    };
    QVERIFY(breakAndTime(2) < 300); // the first break: at once
    const qint64 second = breakAndTime(3);
    QVERIFY2(second >= 900 && second < 1500, qPrintable(QString::number(second)));
    const qint64 third = breakAndTime(4);
    QVERIFY2(third >= 1800 && third < 2600, qPrintable(QString::number(third)));
    QCOMPARE(m_log->count(QStringLiteral("rebuilding in 1000 ms")), 1);
    QCOMPARE(m_log->count(QStringLiteral("rebuilding in 2000 ms")), 1);

    // A second of data: the next break is rebuilt at once again.
    stream.sdkEvent(OBJ_TYPE_PULLEX, 250000);
    QTRY_COMPARE(stream.downFlow(), 250000);
    QVERIFY(breakAndTime(5) < 300);

    // Switching the stream off cancels a pending rebuild.
    stream.sdkEvent(OBJ_TYPE_PLAYER, 0);
    QTRY_COMPARE(m_log->count(QStringLiteral("rebuilding in 1000 ms")), 2);
    stream.setActive(false);
    QTest::qWait(1300);
    QCOMPARE(m_log->count(rebuilt), 5);
}

void tst_LivePullStream::outputDevice()
{
    if (qEnvironmentVariable("SDL_AUDIODRIVER") != QLatin1String("pulseaudio"))
        QSKIP("needs SDL on the private PulseAudio daemon");
    std::unique_ptr<HxTestProcess> publisher(publish(QStringLiteral("device")));
    QVERIFY(publisher);
    HxPullStream stream;
    HxLiveTestSurface surface;
    stream.setSurface(&surface);
    stream.setUrl(QUrl(m_server->rtmpUrl(QStringLiteral("device"))));
    stream.setDeviceName(QStringLiteral("VirtualSpeaker"));
    QSignalSpy deviceSpy(&stream, &HxPullStream::deviceNameChanged);
    stream.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(stream.downFlow() > 0, 20000);
    QCOMPARE(m_log->count(QStringLiteral("Starting Pull ...  VirtualSpeaker")), 1);

    QSignalSpy downFlow(&stream, &HxPullStream::downFlowChanged);
    stream.setDeviceName(QStringLiteral("VirtualMicFeed"));
    QCOMPARE(deviceSpy.size(), 1);
    QCOMPARE(stream.downFlow(), 0);
    QCOMPARE(downFlow.size(), 1);
    QCOMPARE(downFlow.at(0).at(0).toInt(), 0);
    QCOMPARE(stream.status(), HxLiveStream::Starting);
    QTRY_VERIFY_WITH_TIMEOUT(stream.downFlow() > 0, 20000);
    QCOMPARE(m_log->count(QStringLiteral("Starting Pull ...  VirtualMicFeed")), 1);
    QCOMPARE(m_log->count(QStringLiteral("Create HxPullStream: Done.")), 2);
    publisher->stop();
}

void tst_LivePullStream::emptyUrl()
{
    HxPullStream stream;
    stream.setActive(true);
    QVERIFY(stream.isActive());
    QCOMPARE(stream.status(), HxLiveStream::Stopped);
    QCOMPARE(m_log->count(QStringLiteral("D Hx.PullStream Empty RTMP Url.")), 1);
    QCOMPARE(m_log->count(QStringLiteral("Creating HxPullStream Handle.")), 0);
}

QTEST_GUILESS_MAIN(tst_LivePullStream)
#include "tst_live_pullstream.moc"
