// What a push session puts on the wire, read back from a real RTMP server
// (nginx): the FLV time stamps count from the push start also after 24.8
// days of uptime (FLV's 31 bits), the packets stay interleaved by time
// stamp, and a stop sends every picture that was fed.
#include "hxtestffmpeg.h"
#include "hxtestrtmpserver.h"
#include "mediasdk.h"
#include "pushtestkit.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace pushtest;

namespace {

struct PushDeleter
{
    void operator()(void *handle) const { HX_ReleasePush(handle); }
};
using PushHandle = std::unique_ptr<void, PushDeleter>;

// 2^31 ms of uptime, less two seconds: the stamps of the old clock-based
// FLV output would pass FLV's 31 bits during the test.
constexpr long long FlvLimitMs = 2147483648ll;
constexpr long long StartTick = FlvLimitMs - 2000;

} // namespace

class TestMediaSdkPushStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void stampsCountFromThePushStart();
    void stopSendsEverythingFed();

private:
    PushHandle startedPush(const QString &url);

    HxTestRtmpServer m_server;
    HxTestRtmpServer m_recordingServer;
    QTemporaryDir m_records;
};

void TestMediaSdkPushStream::initTestCase()
{
    // The SDK clock reads its test hook once, at its first use.
    qputenv("HX_SDK_CLOCK_START_TICK", QByteArray::number(StartTick));
    HX_InitSDK();
    long long now = 0;
    HX_GetCurrentTime(now);
    QVERIFY2(now >= StartTick && now < FlvLimitMs, "the clock's test hook did not take");
    QVERIFY(m_records.isValid());
    m_recordingServer.setExtraApplicationConfig(
        QStringLiteral("recorder everything { record all; record_path %1; }").arg(m_records.path()));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY2(m_recordingServer.start(), qPrintable(m_recordingServer.errorString()));
}

void TestMediaSdkPushStream::cleanupTestCase()
{
    m_server.stop();
    m_recordingServer.stop();
    HX_UnInitSDK();
}

PushHandle TestMediaSdkPushStream::startedPush(const QString &url)
{
    PushHandle push(HX_CreatePush());
    HX_SetVideoCapPara(push.get(), 320, 240, 25);
    if (HX_InitPush(push.get(), nullptr, nullptr, url.toUtf8().constData(), false, 2000) != 0
        || HX_StartEncode(push.get()) != 0 || HX_StartPush(push.get()) != 0)
        return nullptr;
    return push;
}

void TestMediaSdkPushStream::stampsCountFromThePushStart()
{
    const QString url = m_server.rtmpUrl(QStringLiteral("uptime"));
    PushHandle push = startedPush(url);
    QVERIFY(push);
    Feeder feeder(push.get(), FeedOptions());
    feeder.start();
    QTRY_VERIFY_WITH_TIMEOUT(feeder.framesFed() >= 10, 5000);
    // Three seconds from about half a second in: the SDK clock passes 2^31
    // on the way.
    const ReadResult read = readStream(url, 3.0);
    long long now = 0;
    HX_GetCurrentTime(now);
    feeder.stop();
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QVERIFY2(now > FlvLimitMs, "the push ended before the clock passed 2^31 ms");

    const std::vector<long long> fed = feeder.videoStamps();
    const long long pushedForMs = fed.back() - fed.front();
    long long previous = -1;
    long long previousVideo = -1;
    int video = 0;
    for (const ReadPacket &packet : read.packets) {
        // From the push start on, interleaved across both streams.
        QVERIFY2(packet.ptsMs >= 0 && packet.ptsMs <= pushedForMs + 200,
                 qPrintable(QString::number(packet.ptsMs)));
        QVERIFY2(packet.ptsMs >= previous,
                 qPrintable(QStringLiteral("%1 after %2").arg(packet.ptsMs).arg(previous)));
        previous = packet.ptsMs;
        if (packet.streamIndex != read.videoIndex)
            continue;
        // Pictures 40 ms apart, as they were fed, also where the clock passed 2^31.
        if (previousVideo >= 0)
            QCOMPARE(packet.ptsMs - previousVideo, 40ll);
        previousVideo = packet.ptsMs;
        ++video;
    }
    QVERIFY2(video >= 60, qPrintable(QString::number(video)));
}

void TestMediaSdkPushStream::stopSendsEverythingFed()
{
    const QString url = m_recordingServer.rtmpUrl(QStringLiteral("whole"));
    PushHandle push = startedPush(url);
    QVERIFY(push);
    // The stop of the encoders hands over what they still hold (pictures,
    // and the sound of the last frames and of the part frame), and the
    // drained encoders start again; the stop of the push sends what waits
    // for the other stream.
    int fed = 0;
    long long fedSamples = 0;
    for (int round = 0; round < 2; ++round) {
        if (round > 0)
            QCOMPARE(HX_StartEncode(push.get()), 0);
        Feeder feeder(push.get(), FeedOptions());
        feeder.start();
        QTRY_VERIFY_WITH_TIMEOUT(feeder.framesFed() >= 40, 10000);
        feeder.stop();
        fed += feeder.framesFed();
        fedSamples += static_cast<long long>(feeder.blocksFed()) * FeedOptions().samplesPerBlock;
        QCOMPARE(HX_StopEncode(push.get()), 0);
    }
    QCOMPARE(HX_StopPush(push.get()), 0);
    push.reset();

    // nginx closes its recording when the publisher has gone.
    const QString recorded = QDir(m_records.path()).filePath(QStringLiteral("whole.flv"));
    QString error;
    const auto recordedFrames = [&](const QString &type) {
        const QJsonObject probe = HxTestFfmpeg::probe(recorded, true, 15000, &error);
        return HxTestFfmpeg::firstStream(probe, type).value(QStringLiteral("nb_read_frames")).toString().toInt();
    };
    QTRY_COMPARE_WITH_TIMEOUT(recordedFrames(QStringLiteral("video")), fed, 10000);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Every AAC frame holds 1024 samples; the encoder adds its lead-in of
    // one frame and pads the last, so each round may add up to two more.
    const long long recordedSamples = recordedFrames(QStringLiteral("audio")) * 1024ll;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(recordedSamples >= fedSamples && recordedSamples <= fedSamples + 2 * 2 * 1024,
             qPrintable(QStringLiteral("%1 samples recorded of %2 fed").arg(recordedSamples).arg(fedSamples)));
}

QTEST_GUILESS_MAIN(TestMediaSdkPushStream)
#include "tst_mediasdk_pushstream.moc"
