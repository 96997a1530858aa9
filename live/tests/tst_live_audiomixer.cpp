// The audio mixer over the media SDK's mixer: blocks of test sources in the
// four mix slots, the mix at a test sink.
#include <hxlivetestsinks.h>

#include <hxaudiomixer.h>
#include <hxmediasource.h>

#include <mediasdk.h>

#include "hxaudiolevelmeter_p.h"
#include "hxmediasource_p.h"

#include <QSignalSpy>
#include <QtTest>

#include <QMutex>

#include <algorithm>
#include <cmath>

namespace {

// A source of the test's thread that presents the blocks it is handed, as
// the given mixer channel.
class BlockSource : public HxMediaSource
{
    Q_OBJECT

public:
    explicit BlockSource(int channel, QObject *parent = nullptr)
        : HxMediaSource(*new HxMediaSourcePrivate, parent)
        , m_channel(channel)
    {
    }
    MixerChannel mixerChannel() const override { return MixerChannel(m_channel); }
    void present(qint64 pts, const QVector<short> &block)
    {
        presentAudioFrame(pts, reinterpret_cast<const char *>(block.constData()), block.size() * 2);
    }

protected:
    bool _q_start() override { return true; }
    void _q_stop() override { }

private:
    const int m_channel;
};

// Keeps every value mixed from the first sound on; the blocks on the clock
// before the microphone's first are silent and left out.
class ValueSink : public QObject, public HxAudioSink
{
    Q_OBJECT
    Q_INTERFACES(HxAudioSink)

public:
    QMutex lock;
    QVector<short> values;
    QVector<qint64> stamps;
    void presentAudioEvent(HxMediaSource *, qint64 pts, const char *data, int size) override
    {
        QMutexLocker locker(&lock);
        const auto *pcm = reinterpret_cast<const short *>(data);
        if (values.isEmpty() && std::all_of(pcm, pcm + size / 2, [](short v) { return v == 0; }))
            return;
        values.append(QVector<short>(pcm, pcm + size / 2));
        stamps.append(pts);
    }
};

// 1024 stereo frames of a 1 kHz sine of the given amplitude.
QVector<short> sine(int amplitude)
{
    QVector<short> block(2048);
    for (int i = 0; i < 1024; ++i) {
        const auto value = short(std::lround(amplitude * std::sin(2 * M_PI * 1000 * i / 44100.0)));
        block[2 * i] = value;
        block[2 * i + 1] = value;
    }
    return block;
}

int levelOf(const QVector<short> &block)
{
    return HxAudioLevelMeter::level(block.constData(), block.size());
}

// Keeps the level of every block it is handed, as the capturers measure it.
class LevelSink : public QObject, public HxAudioSink
{
    Q_OBJECT
    Q_INTERFACES(HxAudioSink)

public:
    void presentAudioEvent(HxMediaSource *, qint64 pts, const char *data, int size) override
    {
        // Blocks the mixer gives on its clock before the master delivers are
        // not the test's rounds.
        if (pts < stampFloor)
            return;
        levels.append(HxAudioLevelMeter::level(reinterpret_cast<const short *>(data), size / 2));
    }
    QList<int> levels;
    qint64 stampFloor = 0;
};

} // namespace

class tst_LiveAudioMixer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void mixesTheMasterSlotInBlocksOf2048Values();
    void eachMixerChannelHasItsSlot_data();
    void eachMixerChannelHasItsSlot();
    void muteHoldsTheSlotAtZeroWhateverTheVolume();
    void settingsOfAnInactiveMixerApplyAtItsStart();
    void inactiveMixerDropsBlocks();
    void mixesOnTheClockUntilTheMicrophoneDelivers();
    void microphoneBlocksOf10msBecomeWholeBlocks();
    void stampsOfBurstyBlocksDoNotGoBack();
    void aDestroyedMixerLeavesItsSources();

private:
    // Feeds `rounds` blocks of the second source (if any) and the master, and
    // returns the largest output level seen from then on.
    int feed(BlockSource *second, const QVector<short> &secondBlock, const QVector<short> &masterBlock,
             int rounds = 8);

    std::unique_ptr<HxAudioMixer> m_mixer;
    std::unique_ptr<BlockSource> m_master;
    std::unique_ptr<HxLiveTestAudioSink> m_sink;
    std::unique_ptr<LevelSink> m_levels;
    // Stamps of the test's blocks: ahead of the blocks the mixer gives on
    // the SDK's clock until its master's first block.
    qint64 m_stampBase = 0;
};

void tst_LiveAudioMixer::init()
{
    long long now = 0;
    HX_GetCurrentTime(now);
    m_stampBase = now + 60000;
    m_mixer.reset(new HxAudioMixer);
    m_master.reset(new BlockSource(HxMediaSource::CaptureChannel));
    m_sink.reset(new HxLiveTestAudioSink);
    m_levels.reset(new LevelSink);
    m_levels->stampFloor = m_stampBase;
    m_master->addSink(m_mixer.get());
    m_mixer->addSink(m_sink.get());
    m_mixer->addSink(m_levels.get());
}

void tst_LiveAudioMixer::cleanup()
{
    m_master.reset();
    m_mixer.reset();
    m_sink.reset();
    m_levels.reset();
}

int tst_LiveAudioMixer::feed(BlockSource *second, const QVector<short> &secondBlock,
                             const QVector<short> &masterBlock, int rounds)
{
    const int from = m_levels->levels.size();
    for (int i = 0; i < rounds; ++i) {
        // The slot's block waits in its ring until the master's comes.
        if (second)
            second->present(m_stampBase + i, secondBlock);
        m_master->present(m_stampBase + i, masterBlock);
        const int expected = from + i + 1;
        if (!QTest::qWaitFor([&] { return m_levels->levels.size() >= expected; }, 5000))
            return -1;
    }
    // The first mixes may still hold blocks queued before this round.
    int level = 0;
    for (int i = from + rounds / 2; i < m_levels->levels.size(); ++i)
        level = qMax(level, m_levels->levels.at(i));
    return level;
}

void tst_LiveAudioMixer::mixesTheMasterSlotInBlocksOf2048Values()
{
    m_mixer->setActive(true);
    QVERIFY(m_mixer->isActive());
    const QVector<short> block = sine(10000);
    QCOMPARE(feed(nullptr, {}, block), levelOf(block));
    QVERIFY(!m_sink->blocks.isEmpty());
    int heard = 0;
    for (const HxLiveTestAudioSink::Block &mixed : qAsConst(m_sink->blocks)) {
        QCOMPARE(mixed.size, 4096);
        QCOMPARE(m_sink->lastSource, m_mixer.get());
        // The blocks on the clock before the first of the master are silent.
        if (heard == 0 && mixed.peak == 0)
            continue;
        ++heard;
        QVERIFY(mixed.pts >= m_stampBase && mixed.pts < m_stampBase + 8);
        QVERIFY(qAbs(mixed.peak - 10000) <= 1);
    }
    QCOMPARE(heard, 8);
    // A master block longer than 2048 values gives two blocks of 2048.
    QVector<short> longer = sine(10000) + sine(10000);
    const int before = m_sink->blocks.size();
    QVERIFY(feed(nullptr, {}, longer, 2) > 0);
    QTRY_COMPARE(m_sink->blocks.size(), before + 4);
    QCOMPARE(m_sink->blocks.last().size, 4096);
    QVERIFY(qAbs(m_sink->blocks.last().peak - 10000) <= 1);
    // Stopped: no more mixes.
    m_mixer->setActive(false);
    const int blocks = m_sink->blocks.size();
    m_master->present(2000, block);
    QTest::qWait(100);
    QCOMPARE(m_sink->blocks.size(), blocks);
}

void tst_LiveAudioMixer::eachMixerChannelHasItsSlot_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("heard");
    QTest::addColumn<int>("muted");
    QTest::newRow("audio player, slot 2") << int(HxMediaSource::AudioPlayerChannel) << true << 2;
    QTest::newRow("video player, slot 3") << int(HxMediaSource::VideoPlayerChannel) << true << 3;
    QTest::newRow("WebRTC subscriber, slot 4") << int(HxMediaSource::WebRtcChannel) << true << 0;
    QTest::newRow("channel 4: dropped") << 4 << false << 0;
    QTest::newRow("channel -1: dropped") << -1 << false << 0;
}

void tst_LiveAudioMixer::eachMixerChannelHasItsSlot()
{
    QFETCH(int, channel);
    QFETCH(bool, heard);
    QFETCH(int, muted);
    BlockSource second(channel);
    second.addSink(m_mixer.get());
    m_mixer->setActive(true);
    const QVector<short> silence(2048, 0);
    const QVector<short> block = sine(6000);
    QCOMPARE(feed(&second, block, silence), heard ? levelOf(block) : 0);
    if (muted == 0) {
        // Slot 4 has no mute of its own: muting every channel keeps it heard.
        m_mixer->setChannel1Mute(true);
        m_mixer->setChannel2Mute(true);
        m_mixer->setChannel3Mute(true);
        QCOMPARE(feed(&second, block, silence), heard ? levelOf(block) : 0);
        return;
    }
    if (muted == 2)
        m_mixer->setChannel2Mute(true);
    else
        m_mixer->setChannel3Mute(true);
    QCOMPARE(feed(&second, block, silence), 0);
}

void tst_LiveAudioMixer::muteHoldsTheSlotAtZeroWhateverTheVolume()
{
    m_mixer->setActive(true);
    const QVector<short> block = sine(10000);
    QSignalSpy muteChanged(m_mixer.get(), &HxAudioMixer::channel1MuteChanged);
    QSignalSpy volumeChanged(m_mixer.get(), &HxAudioMixer::channel1VolumeChanged);
    const int full = feed(nullptr, {}, block);
    QCOMPARE(full, levelOf(block));

    m_mixer->setChannel1Mute(true);
    m_mixer->setChannel1Mute(true);
    QCOMPARE(muteChanged.count(), 1);
    QVERIFY(m_mixer->isChannel1Mute());
    QCOMPARE(feed(nullptr, {}, block), 0);
    m_mixer->setChannel1Volume(30);
    QCOMPARE(m_mixer->channel1Volume(), 30);
    QCOMPARE(volumeChanged.count(), 1);
    QCOMPARE(feed(nullptr, {}, block), 0);

    // Unmuted, the slot plays at the volume set meanwhile (the SDK's volume
    // scale is logarithmic: 30 is about -48 dB).
    m_mixer->setChannel1Mute(false);
    const int from = m_sink->blocks.size();
    QCOMPARE(feed(nullptr, {}, block), 0);
    const int quieter = m_sink->peakSince(from + 4);
    QVERIFY2(quieter > 0 && quieter < 100, qPrintable(QString::number(quieter)));
    m_mixer->setChannel1Volume(100);
    QCOMPARE(feed(nullptr, {}, block), full);
    m_mixer->setChannel1Volume(0);
    QCOMPARE(feed(nullptr, {}, block), 0);
}

void tst_LiveAudioMixer::settingsOfAnInactiveMixerApplyAtItsStart()
{
    QSignalSpy volume2(m_mixer.get(), &HxAudioMixer::channel2VolumeChanged);
    QSignalSpy mute3(m_mixer.get(), &HxAudioMixer::channel3MuteChanged);
    m_mixer->setChannel1Mute(true);
    m_mixer->setChannel2Volume(0);
    m_mixer->setChannel3Mute(true);
    QCOMPARE(volume2.count(), 1);
    QCOMPARE(mute3.count(), 1);
    QCOMPARE(m_mixer->channel1Volume(), 100);
    m_mixer->setActive(true);
    BlockSource player(HxMediaSource::AudioPlayerChannel);
    player.addSink(m_mixer.get());
    QCOMPARE(feed(&player, sine(8000), sine(8000)), 0);
    // And survive a restart.
    m_mixer->setActive(false);
    m_mixer->setChannel1Mute(false);
    m_mixer->setActive(true);
    QCOMPARE(feed(&player, sine(8000), sine(8000)), levelOf(sine(8000)));
}

void tst_LiveAudioMixer::inactiveMixerDropsBlocks()
{
    m_master->present(1, sine(8000));
    QTest::qWait(100);
    QVERIFY(m_sink->blocks.isEmpty());
    // Blocks offered before the start are not mixed later on: until its
    // microphone delivers, a started mixer gives silence on the clock.
    m_mixer->setActive(true);
    QTRY_VERIFY(m_sink->blocks.size() >= 3);
    QCOMPARE(m_sink->peakSince(0), 0);
}

// The push waits for the mix's sound: a microphone that takes its time to
// start must not hold it up, nor keep the other channels unheard meanwhile.
void tst_LiveAudioMixer::mixesOnTheClockUntilTheMicrophoneDelivers()
{
    BlockSource player(HxMediaSource::AudioPlayerChannel);
    player.addSink(m_mixer.get());
    m_mixer->setActive(true);
    QTRY_VERIFY(m_sink->blocks.size() >= 4);
    for (const HxLiveTestAudioSink::Block &block : qAsConst(m_sink->blocks)) {
        QCOMPARE(block.size, 4096);
        QCOMPARE(block.peak, 0);
    }
    // Blocks of the clock come one per 1024 samples (23.2 ms), stamped with
    // the media SDK's clock.
    long long now = 0;
    HX_GetCurrentTime(now);
    const HxLiveTestAudioSink::Block last = m_sink->blocks.last();
    QVERIFY2(last.pts <= now && last.pts > now - 1000, qPrintable(QString::number(now - last.pts)));

    const int from = m_sink->blocks.size();
    player.present(0, sine(6000));
    QTRY_VERIFY(m_sink->peakSince(from) >= 5900);
    QVERIFY(m_sink->peakSince(from) <= 6000);
    // The microphone's first block: from now on it paces the mix.
    const int beforeVoice = m_sink->blocks.size();
    HX_GetCurrentTime(now);
    m_master->present(now, sine(10000));
    QTRY_VERIFY(m_sink->peakSince(beforeVoice) >= 9900);
    QTest::qWait(100); // blocks the clock made before the voice land first
    const int paced = m_sink->blocks.size();
    QTest::qWait(100);
    QCOMPARE(m_sink->blocks.size(), paced);
    for (int i = 1; i < m_sink->blocks.size(); ++i)
        QVERIFY(m_sink->blocks.at(i).pts >= m_sink->blocks.at(i - 1).pts);
}

void tst_LiveAudioMixer::aDestroyedMixerLeavesItsSources()
{
    m_mixer->setActive(true);
    QVERIFY(feed(nullptr, {}, sine(8000)) > 0);
    m_mixer.reset();
    // The source no longer hands blocks to it.
    m_master->present(1, sine(8000));
    QTest::qWait(50);
}

// A microphone delivers 10 ms blocks (882 values); the mix of each block is
// 2048 values, so each must be filled from the next blocks, not padded with
// silence (2.3 times the sound's length, and a gap in every block).
void tst_LiveAudioMixer::microphoneBlocksOf10msBecomeWholeBlocks()
{
    ValueSink sink;
    m_mixer->addSink(&sink);
    m_mixer->setActive(true);

    // 30 blocks of 441 stereo frames of one continuous tone.
    QVector<short> tone;
    for (int i = 0; i < 30 * 441; ++i) {
        const auto value = short(std::lround(9000 * std::sin(2 * M_PI * 500 * i / 44100.0)));
        tone << value << value;
    }
    long long start = 0;
    HX_GetCurrentTime(start);
    // At a microphone's pace (the mixer keeps only ten blocks a slot).
    for (int block = 0; block < 30; ++block) {
        m_master->present(start + block * 10, tone.mid(block * 882, 882));
        QTest::qWait(10);
    }
    const int whole = tone.size() / 2048; // 12 blocks, 1896 values left for the next
    const auto received = [&sink] {
        QMutexLocker locker(&sink.lock);
        return sink.values.size();
    };
    QTRY_COMPARE(received(), whole * 2048);
    QTest::qWait(100);
    QMutexLocker locker(&sink.lock);
    QCOMPARE(sink.values.size(), whole * 2048);
    QVERIFY(sink.values == tone.mid(0, whole * 2048));
    // Each block stamped with the time of its last value: within the 10 ms
    // before the stamp of the microphone's block that completed it (the first
    // one no earlier than the last block on the clock), the stamps rising.
    for (int i = 0; i < sink.stamps.size(); ++i) {
        const qint64 completedBy = start + ((i + 1) * 1024 - 1) / 441 * 10;
        QVERIFY2(sink.stamps.at(i) <= completedBy && sink.stamps.at(i) > completedBy - 10,
                 qPrintable(QString("block %1: %2 for %3").arg(i).arg(sink.stamps.at(i)).arg(completedBy)));
        if (i > 0)
            QVERIFY(sink.stamps.at(i) > sink.stamps.at(i - 1));
    }
}

// A source delivering in bursts: a long block that arrives right after a
// short one. Its first whole block ends 23 ms before its arrival, which is
// before the end of the block before it: the stamps must not go back.
void tst_LiveAudioMixer::stampsOfBurstyBlocksDoNotGoBack()
{
    ValueSink sink;
    m_mixer->addSink(&sink);
    m_mixer->setActive(true);
    long long start = 0;
    HX_GetCurrentTime(start);
    start += 1000; // above the stamps of the blocks on the clock
    m_master->present(start, sine(9000));
    m_master->present(start + 1, sine(9000) + sine(9000));
    const auto received = [&sink] {
        QMutexLocker locker(&sink.lock);
        return sink.stamps.size();
    };
    QTRY_COMPARE(received(), 3);
    QMutexLocker locker(&sink.lock);
    QCOMPARE(sink.stamps, (QVector<qint64> {start, start, start + 1}));
}

QTEST_GUILESS_MAIN(tst_LiveAudioMixer)
#include "tst_live_audiomixer.moc"
