// The players' pieces: the gain rule, the PCM ring, speeds and catch-up of
// the audio stage, the packet queue and the decoders' output formats.
#include "caudiodecoder.h"
#include "caudioplaybuffer.h"
#include "caudioplayer.h"
#include "cframeblocks.h"
#include "cliveplayer.h"
#include "cmediareader.h"
#include "cpacketqueue.h"
#include "cvideodecoder.h"
#include "hxtestffmpeg.h"
#include "volumetable.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// One decoded audio frame of 1024 stereo frames of a ramp.
FrameItem pcmFrame(int index, double pts)
{
    // 4096 bytes hold 1024 stereo frames of two 16-bit samples, the block size all byte counts in
    // these tests build on.
    FrameItem item;
    item.allocate(4096);
    auto *pcm = reinterpret_cast<int16_t *>(item.data);
    // The ramp runs on across frames and stays within -10000 to 9999. Frame 9, for example, starts
    // at 18432 - 10000 = 8432 and drops back to -10000 at i = 1568, where 20000 is reached.
    for (int i = 0; i < 2048; ++i)
        pcm[i] = static_cast<int16_t>((index * 2048 + i) % 20000 - 10000);
    item.pts = pts;
    return item;
}

// One decoded audio frame of 1024 stereo frames of a sine at `hertz`.
FrameItem toneFrame(int index, double hertz)
{
    FrameItem item;
    item.allocate(4096);
    auto *pcm = reinterpret_cast<int16_t *>(item.data);
    for (int i = 0; i < 1024; ++i) {
        // The time comes from the sample's place in the whole stream, not in this frame, so the
        // sine has no phase jump at frame borders. A jump would add false zero crossings to a
        // pitch measurement.
        const double t = (index * 1024 + i) / 44100.0;
        pcm[2 * i] = pcm[2 * i + 1] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * hertz * t));
    }
    item.pts = index * 1024;
    return item;
}

// Plays `frames` frames through the stage and returns the bytes that came
// out of the ring.
int playThrough(CAudioPlayBuffer &stage, int frames, bool live)
{
    int out = 0;
    // The sink is far larger than one step's output, so a single read per step is enough.
    std::vector<uint8_t> sink(1 << 20);
    for (int i = 0; i < frames; ++i) {
        stage.PushDecoded(pcmFrame(i, i * 1024));
        stage.PlayStep(live);
        // ReadRing takes the room in length and overwrites it with the bytes delivered, so it must
        // be set again before each call.
        int length = static_cast<int>(sink.size());
        if (stage.ReadRing(sink.data(), length) == 0)
            out += length;
    }
    // Samples still held inside the stage after the last step are not counted, which is why
    // callers compare changed speeds with a tolerance.
    return out;
}

} // namespace

class TestPlayStage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
    // first to fill its rows.
    void gainRule_data();
    void gainRule();
    void ringKeepsOrderAndGrows();
    void speeds_data();
    void speeds();
    void speedsKeepThePitch_data();
    void speedsKeepThePitch();
    void speedSurvivesReset();
    void liveCatchUp();
    void packetQueue();
    void livePacketQueuesAreBounded();
    void audioDecoderOutput_data();
    void audioDecoderOutput();
    void videoDecoderPacksI420();
    void pictureBlocksFollowThePictureSize();
};

void TestPlayStage::gainRule_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("expected");
    QTest::newRow("100 keeps") << 100 << -32768 << -32768;
    // -34.65 dB is a factor of about 0.0185, so 10000 becomes 185.
    QTest::newRow("50: -34.65 dB") << 50 << 10000 << 185;
    // -6.93 dB is a factor of about 0.4503, giving -4502.9. Cutting toward zero yields -4502,
    // where rounding would give -4503.
    QTest::newRow("90: -6.93 dB, toward zero") << 90 << -10000 << -4502;
    QTest::newRow("0 silences") << 0 << 32767 << 0;
    QTest::newRow("above 100 is 100") << 101 << 12345 << 12345;
    QTest::newRow("below 0 is 0") << -7 << 12345 << 0;
}

void TestPlayStage::gainRule()
{
    QFETCH(int, volume);
    QFETCH(int, sample);
    QFETCH(int, expected);
    CAudioPlayer player;
    player.SetVolume(volume);
    // The volume is clamped when it is set, so the getter reports 100 for 101 and 0 for -7.
    QCOMPARE(player.Volume(), qBound(0, volume, 100));
    int16_t pcm[2] = {static_cast<int16_t>(sample), static_cast<int16_t>(sample)};
    uint8_t device[4] = {};
    // The length is in bytes: 4 covers both samples. The gain is applied to pcm in place and the
    // result also lands in device, so both buffers are checked.
    player.ApplyGain(device, pcm, 4);
    QCOMPARE(int(pcm[0]), expected);
    int16_t copied = 0;
    // Reading the second sample shows that the whole length was processed. memcpy avoids reading
    // an int16_t through a byte pointer.
    std::memcpy(&copied, device + 2, 2);
    QCOMPARE(int(copied), expected);
}

void TestPlayStage::ringKeepsOrderAndGrows()
{
    CAudioPlayBuffer stage;
    stage.Reset(nullptr);
    std::vector<uint8_t> out(200000);
    int length = 100;
    // An empty ring answers -1 and sets the length to 0, so a caller never takes the requested
    // size for delivered bytes.
    QCOMPARE(stage.ReadRing(out.data(), length), -1);
    QCOMPARE(length, 0);

    // Wrap around the 20480-byte ring a few times.
    std::vector<uint8_t> written;
    std::vector<uint8_t> read;
    // The counter carries on through all blocks, so a lost, repeated or swapped stretch shows up
    // in the final comparison.
    uint8_t next = 0;
    for (int round = 0; round < 20; ++round) {
        // Blocks grow from 3000 to 4843 bytes while at most 4096 are read per round. From round 12
        // (4164 bytes) on a remainder builds up, reaching 3260 bytes at the end, so the ring never
        // fills but its positions wrap.
        std::vector<uint8_t> block(3000 + round * 97);
        for (uint8_t &b : block)
            b = next++;
        stage.WriteRing(block.data(), static_cast<int>(block.size()));
        written.insert(written.end(), block.begin(), block.end());
        length = 4096;
        QCOMPARE(stage.ReadRing(out.data(), length), 0);
        read.insert(read.end(), out.begin(), out.begin() + length);
    }
    QCOMPARE(stage.RingCapacity(), CAudioPlayBuffer::InitialRingBytes);
    // A block larger than the room left grows the ring and keeps what was
    // queued.
    const int queued = stage.RingUsed();
    QVERIFY(queued > 0);
    std::vector<uint8_t> big(30000);
    for (uint8_t &b : big)
        b = next++;
    stage.WriteRing(big.data(), static_cast<int>(big.size()));
    written.insert(written.end(), big.begin(), big.end());
    // Growth gives three times the bytes needed at that moment: with 3260 queued, 3 * 33260 =
    // 99780.
    QCOMPARE(stage.RingCapacity(), 3 * (queued + 30000));
    while (stage.RingUsed() > 0) {
        length = 5000;
        QCOMPARE(stage.ReadRing(out.data(), length), 0);
        read.insert(read.end(), out.begin(), out.begin() + length);
    }
    QCOMPARE(read.size(), written.size());
    QVERIFY(read == written);
}

void TestPlayStage::speeds_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<double>("tempo");
    // Each speed step adds 0.25 to the tempo, starting from 1.0.
    QTest::newRow("1") << 1 << 1.0;
    QTest::newRow("2") << 2 << 1.25;
    QTest::newRow("3") << 3 << 1.5;
    QTest::newRow("4") << 4 << 1.75;
    QTest::newRow("5") << 5 << 2.0;
}

void TestPlayStage::speeds()
{
    QFETCH(int, speed);
    QFETCH(double, tempo);
    QCOMPARE(CAudioPlayBuffer::TempoOfSpeed(speed), tempo);
    CAudioPlayBuffer stage;
    // The speed is set before Reset, so these rows also rely on Reset leaving it alone.
    stage.SetSpeed(speed);
    stage.Reset(nullptr);
    const int frames = 200;
    const int out = playThrough(stage, frames, false);
    // Input bytes over output bytes is the tempo: 819200 bytes in and about 409600 out make 2.0.
    const double ratio = double(frames * 4096) / out;
    // Speed 1 must be exact to the byte. Other speeds get 8 percent, or 1.84 to 2.16 at tempo 2.0,
    // since some samples remain in the stretcher at the end.
    if (speed == 1)
        QCOMPARE(out, frames * 4096); // straight through, no SoundTouch
    else
        QVERIFY2(qAbs(ratio - tempo) < 0.08 * tempo, qPrintable(QString::number(ratio)));
}

void TestPlayStage::speedsKeepThePitch_data()
{
    QTest::addColumn<int>("speed");
    QTest::newRow("1.25") << 2;
    QTest::newRow("2.0") << 5;
}

void TestPlayStage::speedsKeepThePitch()
{
    QFETCH(int, speed);
    const double hertz = 997;
    CAudioPlayBuffer stage;
    stage.SetSpeed(speed);
    stage.Reset(nullptr);
    std::vector<int16_t> played;
    std::vector<int16_t> block(1 << 16);
    for (int i = 0; i < 200; ++i) {
        stage.PushDecoded(toneFrame(i, hertz));
        stage.PlayStep(false);
        // ReadRing counts bytes while the vectors hold 16-bit samples, hence the factor 2 here and
        // the halving on insertion.
        int length = int(block.size() * 2);
        if (stage.ReadRing(reinterpret_cast<uint8_t *>(block.data()), length) == 0)
            played.insert(played.end(), block.begin(), block.begin() + length / 2);
    }
    // Rising zero crossings of the left channel, after SoundTouch's start.
    const size_t from = 2 * 4410;
    int crossings = 0;
    for (size_t i = from + 2; i < played.size(); i += 2)
        crossings += played[i - 2] < 0 && played[i] >= 0 ? 1 : 0;
    const double seconds = (played.size() - from) / 2 / 44100.0;
    const double measured = crossings / seconds;
    // The limit is about 20 Hz. Speeding up by plain resampling would fail clearly: at tempo 2.0
    // the tone would measure near 1994 Hz.
    QVERIFY2(qAbs(measured - hertz) < hertz * 0.02, qPrintable(QString::number(measured)));
}

void TestPlayStage::speedSurvivesReset()
{
    CAudioPlayBuffer stage;
    stage.SetSpeed(3);
    stage.Reset(nullptr);
    playThrough(stage, 50, false);
    // A restart keeps the speed and applies it once: 1.5 times, not more.
    stage.Reset(nullptr);
    QCOMPARE(stage.Speed(), 3);
    const int out = playThrough(stage, 200, false);
    // Applying the tempo twice would give 1.5 * 1.5 = 2.25, far outside the allowed 1.38 to 1.62.
    const double ratio = double(200 * 4096) / out;
    QVERIFY2(qAbs(ratio - 1.5) < 0.12, qPrintable(QString::number(ratio)));
    // The change back to speed 1 works without a Reset, and nothing left over from the faster run
    // may add to the exact byte count.
    stage.SetSpeed(1);
    QCOMPARE(playThrough(stage, 10, false), 10 * 4096);
}

void TestPlayStage::liveCatchUp()
{
    CAudioPlayBuffer stage;
    stage.Reset(nullptr);
    std::vector<uint8_t> sink(1 << 20);
    // Empties the ring completely, so each count below belongs only to the steps since the last
    // drain.
    auto drain = [&] {
        int total = 0;
        int length = static_cast<int>(sink.size());
        while (stage.ReadRing(sink.data(), length) == 0) {
            total += length;
            length = static_cast<int>(sink.size());
        }
        return total;
    };
    // A short queue: no backlog.
    stage.PushDecoded(pcmFrame(0, 0));
    stage.PlayStep(true);
    QCOMPARE(drain(), 4096);
    // A backlog that has not lasted a second yet: played as it is.
    for (int i = 1; i <= 120; ++i)
        stage.PushDecoded(pcmFrame(i, i * 1024));
    // One of the 120 queued frames is played here, leaving 119 for the catch-up.
    stage.PlayStep(true);
    QCOMPARE(drain(), 4096);
    // Waits just past the one second a backlog must last before the stage speeds up.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Now it counts: faster until fewer than 81 are queued.
    int caughtUp = 0;
    int steps = 0;
    while (stage.DecodedCount() >= CAudioPlayBuffer::LagFrames) {
        stage.PlayStep(true);
        caughtUp += drain();
        ++steps;
    }
    // Each step is taken to use up one decoded frame of 4096 bytes, so less output than that means
    // faster play. The middle of the allowed range is a tempo of 1.5.
    const double ratio = double(steps * 4096) / caughtUp;
    QVERIFY2(ratio > 1.3 && ratio < 1.7, qPrintable(QString::number(ratio)));
    // Caught up: straight through again.
    stage.PlayStep(true);
    // The first step after the switch may still carry stretched samples, so its size is left
    // unchecked. The next one must be exactly one frame.
    drain();
    stage.PlayStep(true);
    QCOMPARE(drain(), 4096);
    // The file player never catches up.
    CAudioPlayBuffer file;
    file.Reset(nullptr);
    for (int i = 0; i < 100; ++i)
        file.PushDecoded(pcmFrame(i, i));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // The queue is longer than the lag limit and the wait is over a second, so only the false
    // argument keeps this at normal speed.
    file.PlayStep(false);
    int length = 1 << 20;
    QCOMPARE(file.ReadRing(sink.data(), length), 0);
    QCOMPARE(length, 4096);
}

void TestPlayStage::packetQueue()
{
    CPacketQueue queue;
    for (int i = 0; i < 5; ++i) {
        AVPacket *packet = av_packet_alloc();
        QCOMPARE(av_new_packet(packet, 100 + i), 0);
        packet->pts = i;
        // push returns the number of packets now queued.
        QCOMPARE(queue.push(packet), i + 1);
        // The queue moves the data out and leaves the caller an empty packet, so the free below
        // releases only the shell.
        QCOMPARE(packet->size, 0); // taken over
        av_packet_free(&packet);
    }
    QCOMPARE(queue.bytes(), 100 + 101 + 102 + 103 + 104);
    AVPacket *packet = av_packet_alloc();
    // pop hands out the oldest packet and returns how many remain, so 0 is a valid success.
    QCOMPARE(queue.pop(packet), 4);
    QCOMPARE(packet->pts, int64_t(0));
    QCOMPARE(packet->size, 100);
    // The popped data belongs to the caller and must be released before the packet is reused for
    // the next pop.
    av_packet_unref(packet);
    QCOMPARE(queue.pop(packet), 3);
    QCOMPARE(packet->pts, int64_t(1));
    QCOMPARE(packet->size, 101);
    QCOMPARE(queue.bytes(), 102 + 103 + 104);
    av_packet_unref(packet);
    queue.clear();
    QCOMPARE(queue.count(), 0);
    QCOMPARE(queue.bytes(), 0);
    // -1 marks an empty queue, distinct from the 0 returned after taking the last packet.
    QCOMPARE(queue.pop(packet), -1);
    av_packet_free(&packet);
}

namespace {
// The using declarations make these inherited members public, so the test can feed the queues
// directly without opening a stream.
struct LiveProbe : CLivePlayer
{
    using CLivePlayer::audioPackets;
    using CLivePlayer::queueAudio;
    using CLivePlayer::queueVideo;
    using CLivePlayer::videoPackets;
};

void queue(LiveProbe &live, bool video, int size, bool key)
{
    AVPacket *packet = av_packet_alloc();
    av_new_packet(packet, size);
    packet->flags = key ? AV_PKT_FLAG_KEY : 0;
    if (video)
        live.queueVideo(packet);
    else
        live.queueAudio(packet);
    // Freeing also drops any data still in the packet, so nothing leaks when the player refuses
    // it.
    av_packet_free(&packet);
}
} // namespace

void TestPlayStage::livePacketQueuesAreBounded()
{
    LiveProbe live;
    const int packet = 100 * 1024;
    // Starting with a key frame lets the following pictures be accepted.
    queue(live, true, packet, true);
    for (int i = 0; i < 200; ++i) {
        queue(live, true, packet, false);
        // The queue may pass its limit by one packet at most.
        QVERIFY(live.videoPackets().bytes() <= CLivePlayer::MaxVideoPacketBytes + packet);
    }
    // Past the bound the backlog went, and pictures wait for a key frame.
    const int count = live.videoPackets().count();
    // 201 packets of 100 KiB were offered, so a count below 40 shows that the backlog was thrown
    // away.
    QVERIFY(count < 40);
    // A picture without the key flag is dropped while waiting, so the count stays. The key frame
    // after it is queued and ends the wait.
    queue(live, true, packet, false);
    QCOMPARE(live.videoPackets().count(), count);
    queue(live, true, packet, true);
    QCOMPARE(live.videoPackets().count(), count + 1);

    for (int i = 0; i < 400; ++i) {
        queue(live, false, 10 * 1024, false);
        QVERIFY(live.audioPackets().bytes() <= CLivePlayer::MaxAudioPacketBytes + 2 * 10 * 1024);
    }
    // Audio stays close to its limit instead of being emptied like video: the queue must end
    // within two packets of the bound.
    QVERIFY(live.audioPackets().bytes() > CLivePlayer::MaxAudioPacketBytes - 20 * 1024);
}

void TestPlayStage::audioDecoderOutput_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("codec");
    // The rows cover downmixing with a lower rate, mono with a rate to be doubled, and input
    // already in the output format.
    QTest::newRow("48000 5.1 aac") << 48000 << 6 << "aac";
    QTest::newRow("22050 mono mp3") << 22050 << 1 << "libmp3lame";
    QTest::newRow("44100 stereo s16 pcm") << 44100 << 2 << "pcm_s16le";
}

void TestPlayStage::audioDecoderOutput()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(QString, codec);
    QTemporaryDir dir;
    HxTestMediaOptions options;
    options.seconds = 2;
    options.videoSize = QSize(64, 48);
    options.sampleRate = rate;
    options.channels = channels;
    options.audioCodec = codec;
    // Raw PCM goes into a MOV container, the compressed codecs into Matroska.
    const QString file = dir.filePath(codec == "pcm_s16le" ? "clip.mov" : "clip.mkv");
    QString error;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(file, options, &error), qPrintable(error));
    CMediaReader reader;
    QCOMPARE(reader.OpenFile(file.toStdString(), 0), 0);
    CAudioDecoder decoder;
    QCOMPARE(decoder.OpenDecoder(reader.AudioCodecId(), reader.AudioStream()), 0);
    std::vector<FrameItem> frames;
    AVPacket *packet = av_packet_alloc();
    while (reader.ReadFile(packet) == 0) {
        if (packet->stream_index == reader.AudioIndex())
            decoder.DoDecode(packet, frames);
        // Packets of other streams are released here too, since the reader fills the same packet
        // again.
        av_packet_unref(packet);
    }
    // A null packet drains the decoder. Without it the last frames would be missing from the
    // duration.
    decoder.DoDecode(nullptr, frames); // what it held back
    av_packet_free(&packet);
    qint64 bytes = 0;
    for (FrameItem &item : frames) {
        // Output is 16-bit stereo, so a block must hold whole 4-byte frames.
        QCOMPARE(item.size % 4, 0);
        bytes += item.size;
        item.freeData();
    }
    // Whatever the source format, the output rate is 44100, so 2 seconds are 352800 bytes. The
    // 0.06 second tolerance leaves room for codec padding.
    const double seconds = bytes / 4.0 / 44100.0;
    QVERIFY2(qAbs(seconds - 2.0) < 0.06, qPrintable(QString::number(seconds)));
}

void TestPlayStage::videoDecoderPacksI420()
{
    QTemporaryDir dir;
    HxTestMediaOptions options;
    options.seconds = 0.2;
    options.videoSize = QSize(1280, 720);
    const QString file = dir.filePath("hd.mp4");
    QString error;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(file, options, &error), qPrintable(error));
    CMediaReader reader;
    QCOMPARE(reader.OpenFile(file.toStdString(), 0), 0);
    QCOMPARE(reader.VideoWidth(), 1280);
    CVideoDecoder decoder;
    QCOMPARE(decoder.OpenDecoder(reader.VideoCodecId(), reader.VideoStream()), 0);
    std::vector<FrameItem> frames;
    AVPacket *packet = av_packet_alloc();
    while (reader.ReadFile(packet) == 0) {
        if (packet->stream_index == reader.VideoIndex())
            decoder.DoDecode(packet, frames);
        av_packet_unref(packet);
    }
    decoder.DoDecode(nullptr, frames);
    av_packet_free(&packet);
    // Five pictures in 0.2 seconds correspond to 25 per second, and include those released only by
    // the drain.
    QCOMPARE(int(frames.size()), 5);
    for (FrameItem &item : frames) {
        // I420 without row padding: 1280 * 720 = 921600 bytes of luma plus two chroma planes of
        // 230400 each.
        QCOMPARE(item.size, 1382400);
        QCOMPARE(item.width, 1280);
        QCOMPARE(item.height, 720);
        item.freeData();
    }
}

// A stream that changes its picture size mid-way must never get a kept
// block of the old size (under the sanitizers a write past it shows).
void TestPlayStage::pictureBlocksFollowThePictureSize()
{
    CFrameBlocks blocks;
    // Two blocks beyond the limit make recycle take both paths, keeping and freeing.
    std::vector<FrameItem> small(CFrameBlocks::MaxKept + 2);
    for (FrameItem &item : small) {
        QVERIFY(blocks.allocate(item, 160 * 120 * 3 / 2));
        // Writing the full size lets a sanitizer catch a block shorter than its stated size.
        std::memset(item.data, 1, item.size);
    }
    // More than are kept: the rest is freed, nothing leaks.
    for (FrameItem &item : small) {
        blocks.recycle(item);
        // The item loses its pointer whether the block was kept or freed, so it cannot be released
        // twice.
        QVERIFY(!item.data);
    }
    FrameItem large;
    // The kept blocks hold only 28800 bytes, while this picture needs 1382400.
    QVERIFY(blocks.allocate(large, 1280 * 720 * 3 / 2));
    QCOMPARE(large.size, 1280 * 720 * 3 / 2);
    std::memset(large.data, 2, large.size);
    blocks.recycle(large);
    FrameItem again;
    // The same size is asked for again, so the block just recycled may serve it and must still
    // have its full length.
    QVERIFY(blocks.allocate(again, 1280 * 720 * 3 / 2));
    QCOMPARE(again.size, 1280 * 720 * 3 / 2);
    std::memset(again.data, 3, again.size);
    again.freeData(); // a plain malloc block
}

// Supplies main with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPlayStage)
#include "tst_mediasdk_playstage.moc"
