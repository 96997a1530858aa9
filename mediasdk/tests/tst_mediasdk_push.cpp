// The push session against a real RTMP server (nginx), read back as a
// player sees it: what was set is what arrives, the counters, the refusals
// and the calls in a wrong order.
#include "hxtestrtmpserver.h"
#include "hxtestutils.h"
#include "mediasdk.h"
#include "pushtestkit.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

using namespace pushtest;

namespace {

// Feeds pictures and sound into push sessions and checks what comes out. startedPush() sets the
// parameters, then runs init, start of encoding and start of pushing; a Feeder supplies the data.
// The result is examined either as a player would get it, with readStream() from the server, or as
// encoded packets that a PacketLog gathers from the callbacks. Each session publishes under a
// fresh name from newUrl(), and PushHandle releases it even when a failed check leaves the test
// early. Other tests feed by hand or check refusals and calls out of order.
struct PushDeleter
{
    void operator()(void *handle) const { HX_ReleasePush(handle); }
};
using PushHandle = std::unique_ptr<void, PushDeleter>;

// The data is a deep copy made inside the callback, so it stays readable after the SDK has let go
// of its packet.
struct CollectedPacket
{
    long long ptsMs;
    int flags;
    QByteArray data;
};

// Packets handed to the packet callbacks of one session.
struct PacketLog
{
    // Needed while the session runs, since callbacks append while the test polls. Some tests read
    // the lists without it, but only after both encoding and pushing have been stopped.
    std::mutex lock;
    std::vector<CollectedPacket> video;
    std::vector<CollectedPacket> audio;

    // Serves as video and audio callback alike: stream 0 goes to the video list, any other index
    // to the audio list. It is static because the SDK takes plain function pointers, so the log
    // arrives through the user pointer.
    static int onPacket(HX_HANDLE, void *packet, int size, long long ptsMs, int streamIndex, int flags,
                        void *user)
    {
        auto *log = static_cast<PacketLog *>(user);
        // The SDK passes its packet as an untyped pointer. The cast holds only if the SDK and this
        // test are built against the same AVPacket layout.
        const auto *av = static_cast<const AVPacket *>(packet);
        std::lock_guard<std::mutex> guard(log->lock);
        (streamIndex == 0 ? log->video : log->audio)
            .push_back({ptsMs, flags, QByteArray(reinterpret_cast<const char *>(av->data), size)});
        return 0;
    }
};

// Sorts its own copy, so the caller's order is kept. With an even count it takes the upper of the
// two middle values: 10, 20, 30, 40 gives 30. Empty input gives -1, which no expected frame step
// comes near.
long long median(std::vector<long long> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

class TestMediaSdkPush : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pushesWhatWasSet_data();
    void pushesWhatWasSet();
    void packetsCarryTheirStamps();
    void stopEncodesABacklog();
    void noiseSuppressionTakesEffectWhileEncoding();
    void sendCounters();
    void failsWithinTheTimeOut_data();
    void failsWithinTheTimeOut();
    void initRefuses_data();
    void initRefuses();
    void callsBeforeInit();
    void callsInAWrongOrder();
    void stopPushBeforeStopEncode();

private:
    QString newUrl();
    PushHandle startedPush(int width, int height, int frameRate, PacketLog *packets = nullptr);

    HxTestRtmpServer m_server;
    int m_streams = 0;
};

void TestMediaSdkPush::initTestCase()
{
    HX_InitSDK();
    Events::install();
    // The SDK's lines go to the test, not into files in the working folder.
    LogLines::install();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestMediaSdkPush::cleanupTestCase()
{
    m_server.stop();
    HX_UnInitSDK();
}

// Counts up before use, so the first stream is room1. A name is never used twice, and what is left
// of one session on the server cannot disturb the next.
QString TestMediaSdkPush::newUrl()
{
    return m_server.rtmpUrl(QStringLiteral("room%1").arg(++m_streams));
}

// Returns null if any step fails; the half-built session is then released on the way out. A log
// passed in has to outlive the handle, so the tests declare the PacketLog before the PushHandle.
PushHandle TestMediaSdkPush::startedPush(int width, int height, int frameRate, PacketLog *user)
{
    PushHandle push(HX_CreatePush());
    HX_SetVideoCapPara(push.get(), width, height, frameRate);
    // Registered before the init, so that not even the first packet is missed.
    if (user)
        HX_SetCALLBACK_PUSH(push.get(), nullptr, nullptr, &PacketLog::onPacket, &PacketLog::onPacket, user);
    // The order matters: encoding and pushing both refuse to start before a successful init, and
    // the chain stops at the first failure.
    if (HX_InitPush(push.get(), nullptr, nullptr, newUrl().toUtf8().constData(), false, 2000) != 0
        || HX_StartEncode(push.get()) != 0 || HX_StartPush(push.get()) != 0)
        return nullptr;
    return push;
}

void TestMediaSdkPush::pushesWhatWasSet_data()
{
    QTest::addColumn<bool>("defaults");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frameRate");
    QTest::addColumn<int>("bitRate");

    // This row sets nothing on the handle: its size and frame rate are what the SDK has to choose
    // by itself, and what the feeder has to match.
    QTest::newRow("defaults: 1280x720 at 15") << true << QSize(1280, 720) << 15 << 300000;
    QTest::newRow("640x360 at 30") << false << QSize(640, 360) << 30 << 800000;
    QTest::newRow("320x240 at 25") << false << QSize(320, 240) << 25 << 300000;
}

void TestMediaSdkPush::pushesWhatWasSet()
{
    QFETCH(bool, defaults);
    QFETCH(QSize, size);
    QFETCH(int, frameRate);
    QFETCH(int, bitRate);

    PushHandle push(HX_CreatePush());
    if (!defaults) {
        HX_SetVideoCapPara(push.get(), size.width(), size.height(), frameRate);
        HX_SetVideoEnPara(push.get(), bitRate);
    }
    const QString url = newUrl();
    QCOMPARE(HX_InitPush(push.get(), nullptr, nullptr, url.toUtf8().constData(), false, 2000), 0);
    QCOMPARE(HX_StartEncode(push.get()), 0);
    QCOMPARE(HX_StartPush(push.get()), 0);
    FeedOptions options;
    // The feeder must deliver exactly the encoder's size, since pictures of another size are
    // refused (see callsInAWrongOrder()).
    options.width = size.width();
    options.height = size.height();
    options.frameRate = frameRate;
    Feeder feeder(push.get(), options);
    feeder.start();

    // A player's view: the size and rate that were set, a key frame starting
    // every group of pictures (one a second), the pictures following at the
    // frame rate, and the tone in AAC at 44100 Hz stereo.
    const ReadResult read = readStream(url, 2.1);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.videoCodec, QStringLiteral("h264"));
    QCOMPARE(read.width, size.width());
    QCOMPARE(read.height, size.height());
    QCOMPARE(read.frameRate, QStringLiteral("%1/1").arg(frameRate));
    QCOMPARE(read.audioCodec, QStringLiteral("aac"));
    QCOMPARE(read.sampleRate, 44100);
    QCOMPARE(read.channels, 2);
    // Positions count video packets only, so the distance between two key frames is a number of
    // pictures and does not depend on the audio in between.
    std::vector<int> keyPositions;
    std::vector<long long> videoStamps;
    int videoPackets = 0;
    for (const ReadPacket &packet : read.packets) {
        if (packet.streamIndex != 0)
            continue;
        if (packet.key)
            keyPositions.push_back(videoPackets);
        videoStamps.push_back(packet.ptsMs);
        ++videoPackets;
    }
    // With one key frame a second, 2.1 seconds of stream hold those at 0, 1 and 2 seconds.
    QVERIFY2(keyPositions.size() >= 3, qPrintable(QString::number(keyPositions.size())));
    QCOMPARE(keyPositions.front(), 0);
    // At 15 pictures a second the key frames have to be at 0, 15, 30.
    for (size_t i = 1; i < keyPositions.size(); ++i)
        QCOMPARE(keyPositions[i] - keyPositions[i - 1], frameRate);
    // The median keeps one late picture from failing the test. The tolerance of 1 covers stamps in
    // whole milliseconds: at 30 pictures a second the steps are 33 or 34, and 1000 / 30 is cut to
    // 33.
    std::vector<long long> steps;
    for (size_t i = 1; i < videoStamps.size(); ++i)
        steps.push_back(videoStamps[i] - videoStamps[i - 1]);
    QVERIFY(qAbs(median(steps) - 1000 / frameRate) <= 1);
    // The expected number is 43 * 2.1 = 90.3, so 76 to 105 packets pass.
    int audioPackets = 0;
    for (const ReadPacket &packet : read.packets)
        audioPackets += packet.streamIndex == 1;
    // 44100 / 1024 AAC frames a second.
    QVERIFY2(qAbs(audioPackets - 43 * 2.1) < 15, qPrintable(QString::number(audioPackets)));

    // The feeder goes first, so nothing is handed in while the session is being stopped.
    feeder.stop();
    QCOMPARE(HX_StopEncode(push.get()), 0);
    QCOMPARE(HX_StopPush(push.get()), 0);
}

void TestMediaSdkPush::packetsCarryTheirStamps()
{
    PacketLog packets;
    PushHandle push = startedPush(320, 240, 25, &packets);
    QVERIFY(push);
    FeedOptions options;
    Feeder feeder(push.get(), options);
    feeder.start();
    // 75 pictures at 25 a second are three seconds, enough for three key frames.
    QTRY_VERIFY_WITH_TIMEOUT(feeder.framesFed() >= 75, 10000);
    feeder.stop();
    // The lambda runs anew at each try and holds the lock only for that moment, so the callbacks
    // can go on appending between the tries.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            std::lock_guard<std::mutex> guard(packets.lock);
            return packets.video.size() >= 75;
        }(),
        5000);
    HX_StopEncode(push.get());
    HX_StopPush(push.get());

    // Each video packet carries the time stamp of its own picture.
    const std::vector<long long> fed = feeder.videoStamps();
    // Fewer packets than pictures are allowed, as the last ones may not have been encoded. More
    // would mean a picture sent twice, and would also run past the end of the fed stamps below.
    QVERIFY(packets.video.size() <= fed.size());
    for (size_t i = 0; i < packets.video.size(); ++i) {
        // Comparing by index also catches a picture dropped in the middle or packets that come out
        // reordered: every later stamp would be off.
        QCOMPARE(packets.video[i].ptsMs, fed[i]);
        // Key frames are due at packets 0, 25, 50 and nowhere else.
        QCOMPARE((packets.video[i].flags & AV_PKT_FLAG_KEY) != 0, i % 25 == 0);
    }

    // Every PCM sample is encoded once: the decoded tone runs on without a
    // jump, which a frame sent twice would make.
    QVERIFY(packets.audio.size() > 60);
    std::vector<QByteArray> aac;
    for (size_t i = 0; i < packets.audio.size(); ++i) {
        if (i > 0)
            QVERIFY(packets.audio[i].ptsMs >= packets.audio[i - 1].ptsMs);
        aac.push_back(packets.audio[i].data);
    }
    // One AAC frame holds 1024 samples per channel. Three seconds are 132300 samples, or 129 whole
    // frames, so 127 to 131 packets would pass.
    const int samplesFed = feeder.blocksFed() * options.samplesPerBlock;
    QVERIFY2(
        qAbs(int(packets.audio.size()) - samplesFed / 1024) <= 2,
        qPrintable(QStringLiteral("%1 packets for %2 samples").arg(packets.audio.size()).arg(samplesFed)));
    QString error;
    const std::vector<float> decoded = decodeAac(aac, QByteArray(), 44100, 2, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The encoder's priming frame and its fade-in are left out, and so is
    // the end, where the stop's last frames let the tone break off.
    QVERIFY(decoded.size() > 4096 * 2 + 2048 * 2);
    // The decoded values are interleaved stereo, hence the factor 2: four AAC frames are cut from
    // the front and two from the end. The size check above keeps the two iterators from crossing.
    const std::vector<float> steady(decoded.begin() + 4096 * 2, decoded.end() - 2048 * 2);
    // A 1000 Hz tone at 44100 Hz repeats every 44.1 samples. A repeated frame of 1024 samples is
    // 23.2 periods, not a whole number, so the tone would jump at the seam and one period would
    // fall outside the tolerance.
    const std::vector<double> periods = crossingPeriods(steady, 2);
    QVERIFY(periods.size() > 100);
    for (double period : periods)
        QVERIFY2(qAbs(period - 44.1) < 0.5, qPrintable(QString::number(period)));
}

// A stop that finds blocks waiting (in the ring, and whole frames of a block
// that the thread had begun to cut up) encodes all of them, in whole frames
// and a short last one.
void TestMediaSdkPush::stopEncodesABacklog()
{
    for (int round = 0; round < 16; ++round) {
        PacketLog packets;
        PushHandle push = startedPush(320, 240, 25, &packets);
        QVERIFY(push);
        // Blocks of 100 ms as fast as they can be handed over, the last one
        // of 500 ms: the stop comes while the thread is cutting it up.
        std::vector<short> block(22050 * 2);
        // Dividing the index by 2 gives both channels of a sample pair the same value.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<short>(4000 * std::sin(double(i / 2) * 2 * M_PI * 1000 / 44100));
        long long now = 0;
        HX_GetCurrentTime(now);
        // The length is given in single values over both channels: 4410 * 2 values are 100 ms, in
        // step with the time stamps.
        for (int n = 0; n < 5; ++n)
            HX_AddCaptureData_Pcm(push.get(), block.data(), 4410 * 2, now + 100 * n);
        // The whole buffer is 22050 samples per channel. With the five blocks before it that makes
        // 5 * 4410 + 22050 = 44100, one second of sound.
        HX_AddCaptureData_Pcm(push.get(), block.data(), int(block.size()), now + 500);
        // Moves the stop from 0 to 37.5 ms after the last block over the 16 rounds, so that it
        // meets the encoding thread at different points of its work.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 2500));
        QCOMPARE(HX_StopEncode(push.get()), 0);
        HX_StopPush(push.get());
        // Taken only after both stops and given back before the handle is released, because locals
        // are destroyed in reverse order.
        std::lock_guard<std::mutex> guard(packets.lock);
        const long long samples = static_cast<long long>(packets.audio.size()) * 1024;
        // 44100 samples need 43.07 frames, so the short last one makes it 44. Up to 46 packets
        // pass; 43 would mean that sound was lost at the stop.
        QVERIFY2(samples >= 44100 && samples <= 44100 + 3 * 1024,
                 qPrintable(QStringLiteral("round %1: %2 packets for 44100 samples")
                                .arg(round)
                                .arg(packets.audio.size())));
    }
}

void TestMediaSdkPush::noiseSuppressionTakesEffectWhileEncoding()
{
    PacketLog packets;
    PushHandle push = startedPush(320, 240, 25, &packets);
    QVERIFY(push);
    FeedOptions options;
    options.whiteNoise = true;
    Feeder feeder(push.get(), options);
    feeder.start();
    // Takes the lock for each count, as the callbacks are still adding packets while the test
    // waits.
    auto audioPackets = [&] {
        std::lock_guard<std::mutex> guard(packets.lock);
        return packets.audio.size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(audioPackets() >= 45, 5000);
    // The packet number at the switch divides the recording into a part before and a part after
    // suppression.
    const size_t switchedAt = audioPackets();
    // Called in the middle of encoding on purpose: the setting has to work without a restart.
    HX_SetAudioANSEnable_PUSH(push.get(), true);
    // The suppressor needs a while to learn the noise.
    QTRY_VERIFY_WITH_TIMEOUT(audioPackets() >= switchedAt + 110, 8000);
    feeder.stop();
    HX_StopEncode(push.get());
    HX_StopPush(push.get());

    std::vector<QByteArray> aac;
    for (const CollectedPacket &packet : packets.audio)
        aac.push_back(packet.data);
    QString error;
    const std::vector<float> decoded = decodeAac(aac, QByteArray(), 44100, 2, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Loudness of a range of packets, at 1024 samples in 2 channels, so 2048 values each. The end
    // is capped because the decoder may return less than the packet count suggests.
    auto rms = [&](size_t fromPacket, size_t toPacket) {
        double sum = 0;
        const size_t from = fromPacket * 2048, to = std::min(toPacket * 2048, decoded.size());
        for (size_t i = from; i < to; ++i)
            sum += double(decoded[i]) * decoded[i];
        return std::sqrt(sum / double(to - from));
    };
    // Leaves out the first five packets, where the encoder starts up, and the last two before the
    // switch, which lie too close to it.
    const double before = rms(5, switchedAt - 2);
    // Skips 60 packets, about 1.4 seconds, for the learning. The wait for 110 packets leaves at
    // least 50 to measure.
    const double after = rms(switchedAt + 60, packets.audio.size());
    // Without this check, a recording that was silent from the start would say nothing about the
    // suppression.
    QVERIFY2(before > 0.05, qPrintable(QString::number(before)));
    QVERIFY2(after < before / 2, qPrintable(QStringLiteral("%1 before, %2 after").arg(before).arg(after)));
}

void TestMediaSdkPush::sendCounters()
{
    PushHandle push(HX_CreatePush());
    // Odd starting values, so that the -1 and 0 expected below can only have been written by the
    // calls.
    int rate = 7;
    long long bytes = 9;
    HX_GetSendFrameRate(push.get(), rate);
    HX_GetSendTotalBytes(push.get(), bytes);
    QCOMPARE(rate, -1);
    QCOMPARE(bytes, 0ll);

    HX_SetVideoCapPara(push.get(), 320, 240, 25);
    QCOMPARE(HX_InitPush(push.get(), nullptr, nullptr, newUrl().toUtf8().constData(), false, 2000), 0);
    HX_GetSendFrameRate(push.get(), rate);
    // An init alone does not change the answer: the rate stays at -1 until the push has started,
    // and is then 0 until pictures have been counted.
    QCOMPARE(rate, -1);
    QCOMPARE(HX_StartEncode(push.get()), 0);
    QCOMPARE(HX_StartPush(push.get()), 0);
    HX_GetSendFrameRate(push.get(), rate);
    QCOMPARE(rate, 0);

    Feeder feeder(push.get(), FeedOptions());
    feeder.start();
    // Frames written during the last whole second.
    QTRY_VERIFY_WITH_TIMEOUT((HX_GetSendFrameRate(push.get(), rate), rate >= 23 && rate <= 27), 8000);
    HX_GetSendTotalBytes(push.get(), bytes);
    // Wide limits: they only tell a plausible total from a counter that stands still or runs away.
    QVERIFY2(bytes > 2000 && bytes < 400000, qPrintable(QString::number(bytes)));
    feeder.stop();
    HX_StopEncode(push.get());
    HX_StopPush(push.get());
}

void TestMediaSdkPush::failsWithinTheTimeOut_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("refused") << false;
    QTest::newRow("server that never answers") << true;
}

void TestMediaSdkPush::failsWithinTheTimeOut()
{
    QFETCH(bool, listening);

    // Nobody accepts on this server. The system still completes the TCP connection, so the client
    // connects and then waits for an RTMP answer that does not come.
    QTcpServer silent;
    const quint16 port = hxtest::freeLoopbackPort();
    if (listening)
        QVERIFY(silent.listen(QHostAddress::LocalHost, port));
    // The query carries a key, which must not show up in the log.
    const QByteArray url = QStringLiteral("rtmp://127.0.0.1:%1/live/room?key=SECRET").arg(port).toUtf8();

    PushHandle push(HX_CreatePush());
    HX_SetVideoCapPara(push.get(), 320, 240, 25);
    const int timeoutMs = 1500;
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(HX_InitPush(push.get(), nullptr, nullptr, url.constData(), false, timeoutMs), -1);
    // The two extra seconds allow for a slow machine; a connect without a limit would exceed them.
    QVERIFY2(elapsed.elapsed() < timeoutMs + 2000, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(LogLines::contains(QStringLiteral("InitPushStream avio_open2 failed:")));
    // The line break right after "room" shows that the logged address ends before the query.
    QVERIFY(LogLines::contains(QStringLiteral("dest address = rtmp://127.0.0.1:%1/live/room\n").arg(port)));
    for (const QString &line : LogLines::all())
        QVERIFY2(!line.contains(QLatin1String("SECRET")), qPrintable(line));

    // Nothing of the failed attempt is left: the handle starts over.
    QCOMPARE(HX_StartEncode(push.get()), -1);
    QCOMPARE(HX_StartPush(push.get()), -1);
    // The same handle is used again, now with the real server, and has to go through the whole
    // start as if nothing had happened.
    QCOMPARE(HX_InitPush(push.get(), nullptr, nullptr, newUrl().toUtf8().constData(), false, 2000), 0);
    QCOMPARE(HX_StartEncode(push.get()), 0);
    QCOMPARE(HX_StartPush(push.get()), 0);
    HX_StopEncode(push.get());
    HX_StopPush(push.get());
}

// The words "server" and "long" in the url column are exchanged for real addresses in
// initRefuses(). The expected value applies to the init and to both starts after it.
void TestMediaSdkPush::initRefuses_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frameRate");
    QTest::addColumn<int>("encodeType");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<bool>("captureInside");
    QTest::addColumn<int>("expected");

    const QByteArray server("server");
    QTest::newRow("frame rate 0") << QSize(320, 240) << 0 << 4 << 44100 << server << false << -1;
    QTest::newRow("negative frame rate") << QSize(320, 240) << -5 << 4 << 44100 << server << false << -1;
    QTest::newRow("no width") << QSize(0, 240) << 25 << 4 << 44100 << server << false << -1;
    // In 4:2:0 pictures one colour sample covers two by two pixels, so an odd width or height does
    // not divide evenly.
    QTest::newRow("odd size: the encoder cannot open")
        << QSize(321, 241) << 25 << 4 << 44100 << server << false << -1;
    QTest::newRow("QSV, which cannot open here")
        << QSize(320, 240) << 25 << 2 << 44100 << server << false << -1;
    QTest::newRow("NVENC, which cannot open here")
        << QSize(320, 240) << 25 << 1 << 44100 << server << false << -1;
    QTest::newRow("sample rate 0") << QSize(320, 240) << 25 << 4 << 0 << server << false << -1;
    QTest::newRow("no URL") << QSize(320, 240) << 25 << 4 << 44100 << QByteArray() << false << -1;
    QTest::newRow("URL of 1024 characters")
        << QSize(320, 240) << 25 << 4 << 44100 << QByteArray("long") << false << -1;
    QTest::newRow("capture inside the SDK") << QSize(320, 240) << 25 << 4 << 44100 << server << true << 0;
    QTest::newRow("any encoder: the software one opens")
        << QSize(320, 240) << 25 << 0 << 44100 << server << false << 0;
}

void TestMediaSdkPush::initRefuses()
{
    QFETCH(QSize, size);
    QFETCH(int, frameRate);
    QFETCH(int, encodeType);
    QFETCH(int, sampleRate);
    QFETCH(QByteArray, url);
    QFETCH(bool, captureInside);
    QFETCH(int, expected);

    if (url == "server")
        url = newUrl().toUtf8();
    else if (url == "long")
        url = (newUrl() + QString(1024, QLatin1Char('x'))).left(1024).toUtf8();
    PushHandle push(HX_CreatePush());
    HX_SetVideoCapPara(push.get(), size.width(), size.height(), frameRate);
    HX_SetVideoEncodeType(push.get(), static_cast<VideoEncodeType>(encodeType));
    HX_SetAudioCapPara(push.get(), sampleRate);
    QCOMPARE(HX_InitPush(push.get(), "video=desktop", "audio", url.isEmpty() ? nullptr : url.constData(),
                         captureInside, 2000),
             expected);
    // A refused init must leave nothing that could be started, and an accepted one must start, so
    // one expected value fits all three calls.
    QCOMPARE(HX_StartEncode(push.get()), expected);
    QCOMPARE(HX_StartPush(push.get()), expected);
    // Also called after a refused init, where the stops have to cope with a session that was never
    // built.
    HX_StopEncode(push.get());
    HX_StopPush(push.get());
}

// Before an init, feeding data and stopping the encoder, push or capture answer 0, so a caller can
// shut down without tracking how far it got. Starting any of these three answers -1.
void TestMediaSdkPush::callsBeforeInit()
{
    PushHandle push(HX_CreatePush());
    // A 4:2:0 picture: 76800 bytes of brightness and two colour planes of 19200 each, 115200 in
    // all.
    std::vector<char> frame(320 * 240 * 3 / 2);
    short pcm[882] = {};
    QCOMPARE(HX_AddCaptureData_Yuv(push.get(), frame.data(), 320, 240, 0), 0);
    QCOMPARE(HX_AddCaptureData_Pcm(push.get(), pcm, 882, 0), 0);
    QCOMPARE(HX_StartEncode(push.get()), -1);
    QCOMPARE(HX_StartPush(push.get()), -1);
    QCOMPARE(HX_ReStartPush(push.get()), -1);
    QCOMPARE(HX_StopEncode(push.get()), 0);
    QCOMPARE(HX_StopPush(push.get()), 0);
    QCOMPARE(HX_StartCapture(push.get()), -1);
    QCOMPARE(HX_StopCapture(push.get()), 0);
    QCOMPARE(HX_StartRender(push.get(), nullptr), 0);
    QCOMPARE(HX_StopRender(push.get()), 0);
    QCOMPARE(HX_StartLocalRecord(push.get(), "/tmp", "room", nullptr), -1);
    QCOMPARE(HX_StopLocalRecord(push.get(), true), -1);
    QCOMPARE(HX_SetAudioPitch_PUSH(push.get(), 0, 5, -20), 0);
    QCOMPARE(HX_UnInitPush(push.get()), 0);
    // Data that is not there is refused whatever the state.
    QCOMPARE(HX_AddCaptureData_Yuv(push.get(), nullptr, 320, 240, 0), -1);
    QCOMPARE(HX_AddCaptureData_Pcm(push.get(), pcm, 0, 0), -1);

    VideoEncodeType types[4] = {};
    // Starts at -1 so that the count of 1 has to come from the call.
    int count = -1;
    QCOMPARE(HX_GetVideoEncodeType(types, count), 0);
    QCOMPARE(count, 1);
    QCOMPARE(types[0], VIDEO_ENCODE_SOFTWARE);
}

void TestMediaSdkPush::callsInAWrongOrder()
{
    PushHandle push = startedPush(320, 240, 25);
    QVERIFY(push);
    // A second init keeps what runs; a second start would orphan threads.
    QCOMPARE(HX_InitPush(push.get(), nullptr, nullptr, newUrl().toUtf8().constData(), false, 2000), 0);
    // Starting twice is answered differently: 0 for an encoder that already runs, -1 for a push
    // that does.
    QCOMPARE(HX_StartEncode(push.get()), 0);
    QCOMPARE(HX_StartPush(push.get()), -1);

    // Pictures of another size than the encoder's would be read past their end.
    std::vector<char> small(160 * 120 * 3 / 2);
    // The call takes no buffer length, so the stated size is all the SDK can check. This buffer
    // has 28800 bytes, while the encoder would read 115200.
    QCOMPARE(HX_AddCaptureData_Yuv(push.get(), small.data(), 160, 120, 0), -1);
    std::vector<char> right(320 * 240 * 3 / 2);
    QCOMPARE(HX_AddCaptureData_Yuv(push.get(), right.data(), 320, 240, 0), 0);
    QVERIFY(LogLines::contains(QStringLiteral("refused a 160x120 picture for a 320x240 encoder")));

    QCOMPARE(HX_StartLocalRecord(push.get(), "/tmp", "room", "flv"), -1);
    QCOMPARE(HX_StopLocalRecord(push.get(), false), -1);

    // A restart closes the output for good.
    QCOMPARE(HX_StopEncode(push.get()), 0);
    QCOMPARE(HX_ReStartPush(push.get()), -1);
    QCOMPARE(HX_StartPush(push.get()), -1);
    QCOMPARE(HX_StartEncode(push.get()), -1);
    // The init answers 0 because the session still exists, but it does not reopen the output, so
    // the start after it is refused.
    QCOMPARE(HX_InitPush(push.get(), nullptr, nullptr, newUrl().toUtf8().constData(), false, 2000), 0);
    QCOMPARE(HX_StartPush(push.get()), -1);

    // Until the session is built anew.
    QCOMPARE(HX_UnInitPush(push.get()), 0);
    // After the uninit this builds a new session on the same handle, and both starts work again.
    QCOMPARE(HX_InitPush(push.get(), nullptr, nullptr, newUrl().toUtf8().constData(), false, 2000), 0);
    QCOMPARE(HX_StartEncode(push.get()), 0);
    QCOMPARE(HX_StartPush(push.get()), 0);
    Feeder feeder(push.get(), FeedOptions());
    feeder.start();
    QTRY_VERIFY_WITH_TIMEOUT(feeder.framesFed() > 10, 5000);
    // Released while everything runs: the threads end first.
    feeder.stop();
    // Neither encoding nor pushing was stopped, so the release has to do it. The feeder was
    // stopped first because it works on the same raw handle, which is gone after this line.
    push.reset();
}

// Covers the reverse of the usual order: the push ends while the encoder is still on and pictures
// keep coming in.
void TestMediaSdkPush::stopPushBeforeStopEncode()
{
    PushHandle push = startedPush(320, 240, 25);
    QVERIFY(push);
    Feeder feeder(push.get(), FeedOptions());
    feeder.start();
    QTRY_VERIFY_WITH_TIMEOUT(feeder.framesFed() > 10, 5000);
    // The encoders must not outlive the codec contexts that the stop closes.
    QCOMPARE(HX_StopPush(push.get()), 0);
    // Feeding goes on after the stop: ten more pictures show that handing them in neither blocks
    // nor crashes once the output is closed.
    QTRY_VERIFY_WITH_TIMEOUT(feeder.framesFed() > 20, 5000);
    // The late stop of the encoder still has to answer 0, although the push is already gone.
    QCOMPARE(HX_StopEncode(push.get()), 0);
    feeder.stop();
}

QTEST_GUILESS_MAIN(TestMediaSdkPush)
#include "tst_mediasdk_push.moc"
