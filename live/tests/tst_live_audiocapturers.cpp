// The three microphone capturers on real back-ends: the publish/subscribe
// library and Qt Multimedia on a private PulseAudio daemon whose virtual
// microphone "virt_mic_in" hears a tone, the media SDK on its virtual
// microphones. Also the level they report.
#include <conmictoneplayer.h>
#include <hxtestlogcapture.h>
#include <hxlivetestsinks.h>

#include <hxaudiocapturer.h>
#include <hxaudiocapturersdk.h>
#include <hxaudiocapturerwebrtc.h>

#include "hxaudiocapturerwebrtc_p.h"
#include "hxaudiolevelmeter_p.h"

#include <mediasdk.h>

#include <QDateTime>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

class TestWebRtcCapturer : public HxAudioCapturerWebRtc
{
public:
    HxAudioCapturerWebRtcPrivate *priv() { return static_cast<HxAudioCapturerWebRtcPrivate *>(d_ptr.data()); }
};

// The amplitude-8000 sine of the tone player reads about 77.
constexpr int toneLevelLow = 60;
constexpr int toneLevelHigh = 95;

long long sdkClock()
{
    long long now = 0;
    HX_GetCurrentTime(now);
    return now;
}

} // namespace

class tst_LiveAudioCapturers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void level_data();
    void level();
    void levelRingAverage();

    void webRtcCapturerHearsTheMicrophone();
    void webRtcSampleVolumeIsTheRingsAverage();
    void webRtcCapturerThatCannotStart();
    void webRtcStartDoesNotHoldUpTheCaller();

    void sdkCapturerHearsItsDevice();
    void sdkCapturerMovesToAnotherDevice();
    void sdkCapturerThatCannotStart();
    void sdkCapturerOfAMissingDevice();

    void qtCapturerHearsTheMicrophone();
    void qtCapturerWithoutItsDeviceStaysSilent();

private:
    std::unique_ptr<ConmicTonePlayer> m_tone;
    bool m_sdkCapture = false;
};

void tst_LiveAudioCapturers::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "runs with its own PulseAudio daemon");
    // The media SDK's microphones, instead of the machine's.
    qputenv("HX_CAPTURE_VIRTUAL", "audio=Virtual Microphone;audio=Second Microphone");
    m_tone.reset(new ConmicTonePlayer);
    QVERIFY(m_tone->isPlaying());
    // Whether the SDK's capture family is built: an unbuilt one answers -1.
    HX_InitSDK();
    HX_HANDLE probe = HX_CreateAudioCapture();
    m_sdkCapture = probe && HX_InitAudioCapture(probe, "audio=Virtual Microphone", 44100, 1, 3) == 0;
    if (probe) {
        HX_StopAudioCapture(probe);
        HX_ReleaseAudioCapture(probe);
    }
}

void tst_LiveAudioCapturers::level_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("level");
    QTest::newRow("a fifth of full scale") << 1024 << 6554 << 100;
    QTest::newRow("a tenth") << 1024 << 3277 << 50;
    QTest::newRow("negative values count by magnitude") << 1024 << -3277 << 50;
    QTest::newRow("silence") << 1024 << 0 << 0;
    QTest::newRow("empty block") << 0 << 6554 << 0;
    QTest::newRow("full scale, capped") << 2048 << -32768 << 100;
    // 70000 values at full scale sum past 2^31, and 70000 * 32767 too.
    QTest::newRow("long loud block") << 70000 << -32768 << 100;
    QTest::newRow("long quiet block") << 200000 << 655 << 9;
}

void tst_LiveAudioCapturers::level()
{
    QFETCH(int, count);
    QFETCH(int, value);
    QFETCH(int, level);
    const QVector<short> block(count, short(value));
    QCOMPARE(HxAudioLevelMeter::level(block.constData(), count), level);
}

void tst_LiveAudioCapturers::levelRingAverage()
{
    HxAudioLevelMeter meter;
    QCOMPARE(meter.average(), 0);
    for (int level = 0; level < 100; level += 10)
        meter.record(level);
    QCOMPARE(meter.average(), 45);
    // The oldest entry gives way to the newest.
    meter.record(100);
    QCOMPARE(meter.average(), 55);
}

void tst_LiveAudioCapturers::webRtcCapturerHearsTheMicrophone()
{
    HxTestLogCapture log;
    TestWebRtcCapturer capturer;
    HxLiveTestAudioSink sink;
    capturer.addSink(&sink);
    QSignalSpy volume(&capturer, &HxAudioCapturerWebRtc::sampleVolumeChanged);
    QSignalSpy renamed(&capturer, &HxAudioCapturerWebRtc::deviceNameChanged);
    capturer.setDeviceName(QStringLiteral("virt_mic_in"));
    QCOMPARE(renamed.count(), 1);
    capturer.setActive(true);
    QVERIFY(capturer.isActive());

    QTRY_VERIFY_WITH_TIMEOUT(sink.blocks.size() >= 20, 10000);
    QCOMPARE(sink.lastSource, &capturer);
    for (const HxLiveTestAudioSink::Block &block : qAsConst(sink.blocks)) {
        QCOMPARE(block.size % 4, 0);
        QVERIFY(block.size > 0);
        QVERIFY(qAbs(block.pts - sdkClock()) < 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(capturer.sampleVolume() >= toneLevelLow, 5000);
    QVERIFY2(capturer.sampleVolume() <= toneLevelHigh, qPrintable(QString::number(capturer.sampleVolume())));
    QVERIFY(!volume.isEmpty());
    QCOMPARE(volume.last().at(0).toInt(), capturer.sampleVolume());
    QVERIFY(sink.peakSince(sink.blocks.size() - 5) > 6000);
    QCOMPARE(log.count(QStringLiteral("HxAudioCapturerWebRtcPrivate::AudioCaptureDataIsAvailable")), 1);

    // A second start changes nothing; a stop ends the blocks and keeps the level.
    capturer.setActive(true);
    capturer.setActive(false);
    // Blocks captured before the stop may still be on their way.
    QTest::qWait(50);
    const int blocks = sink.blocks.size();
    const int kept = capturer.sampleVolume();
    QTest::qWait(300);
    QCOMPARE(sink.blocks.size(), blocks);
    QCOMPARE(capturer.sampleVolume(), kept);
    // Started again, the first block is logged again.
    capturer.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(sink.blocks.size() > blocks, 10000);
    QCOMPARE(log.count(QStringLiteral("HxAudioCapturerWebRtcPrivate::AudioCaptureDataIsAvailable")), 2);
}

void tst_LiveAudioCapturers::webRtcSampleVolumeIsTheRingsAverage()
{
    // A capturer on the default source, which hears the tone too: only the
    // level ticks are looked at, with the ring filled by the test.
    TestWebRtcCapturer capturer;
    QSignalSpy volume(&capturer, &HxAudioCapturerWebRtc::sampleVolumeChanged);
    for (int level = 0; level < 100; level += 10)
        capturer.priv()->meter.record(level);
    capturer.priv()->levelTick();
    QCOMPARE(capturer.sampleVolume(), 45);
    QCOMPARE(volume.count(), 1);
    QCOMPARE(volume.first().at(0).toInt(), 45);
    capturer.priv()->levelTick();
    QCOMPARE(volume.count(), 1);
}

void tst_LiveAudioCapturers::webRtcCapturerThatCannotStart()
{
    // The start goes on without the caller: a device that cannot be opened
    // ends the capture once the library has said so.
    TestWebRtcCapturer capturer;
    capturer.setDeviceName(QStringLiteral("no_such_source"));
    capturer.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(!capturer.isActive(), 10000);

    // Renamed to a device that does not exist while it runs: it stops.
    capturer.setDeviceName(QStringLiteral("virt_mic_in"));
    capturer.setActive(true);
    QVERIFY(capturer.isActive());
    QTest::qWait(500);
    QVERIFY(capturer.isActive());
    QSignalSpy active(&capturer, &HxMediaSource::activeChanged);
    capturer.setDeviceName(QStringLiteral("gone_too"));
    QTRY_VERIFY_WITH_TIMEOUT(!capturer.isActive(), 10000);
    QCOMPARE(active.count(), 1);
}

namespace {

// Holds the audio library inside its capture start until released.
struct StartGate
{
    QSemaphore open;
    std::atomic<Qt::HANDLE> thread {nullptr};
    std::atomic<bool> entered {false};

    static void hook(const char *operation, int, const char *, void *user)
    {
        auto *gate = static_cast<StartGate *>(user);
        if (strcmp(operation, "StartAudioCapture") != 0 || gate->entered.exchange(true))
            return;
        gate->thread = QThread::currentThreadId();
        gate->open.tryAcquire(1, 10000);
    }
};

} // namespace

// Starting the capture takes the library seconds (GStreamer's start of the
// source): the caller, which starts the push right after, goes on while the
// library is still inside its start, and the sound comes once it is done.
void tst_LiveAudioCapturers::webRtcStartDoesNotHoldUpTheCaller()
{
    StartGate gate;
    ConmicSetTraceHook(&StartGate::hook, &gate);
    {
        TestWebRtcCapturer capturer;
        HxLiveTestAudioSink sink;
        capturer.addSink(&sink);
        capturer.setDeviceName(QStringLiteral("virt_mic_in"));
        capturer.setActive(true);
        QVERIFY(capturer.isActive());
        QTRY_VERIFY(gate.entered);
        QVERIFY(gate.thread != QThread::currentThreadId());
        QCOMPARE(sink.blocks.size(), 0);
        gate.open.release();
        QTRY_VERIFY_WITH_TIMEOUT(sink.blocks.size() >= 5, 10000);
        // A stop and a start asked at once are done in that order.
        capturer.setActive(false);
        capturer.setActive(true);
        QTest::qWait(100); // blocks of before the stop land first
        const int blocks = sink.blocks.size();
        QTRY_VERIFY_WITH_TIMEOUT(sink.blocks.size() > blocks + 5, 10000);
    }
    ConmicSetTraceHook(nullptr, nullptr);
}

void tst_LiveAudioCapturers::sdkCapturerHearsItsDevice()
{
    if (!m_sdkCapture)
        QSKIP("the media SDK's audio capture family answers -1 (not built)");
    HxAudioCapturerSdk capturer;
    HxLiveTestAudioSink sink;
    capturer.addSink(&sink);
    QSignalSpy volume(&capturer, &HxAudioCapturerSdk::sampleVolumeChanged);
    capturer.setDeviceName(QStringLiteral("Virtual Microphone"));
    capturer.setActive(true);
    QVERIFY(capturer.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(sink.blocks.size() >= 10, 10000);
    for (const HxLiveTestAudioSink::Block &block : qAsConst(sink.blocks)) {
        QVERIFY(block.size > 0);
        QCOMPARE(block.size % 4, 0);
        QVERIFY(qAbs(block.pts - sdkClock()) < 10000);
    }
    QVERIFY(sink.peakSince(0) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(capturer.sampleVolume() > 0, 5000);
    QVERIFY(!volume.isEmpty());
    // Only one handle at a time: a second start is refused.
    capturer.setActive(true);
    QVERIFY(capturer.isActive());
    capturer.setActive(false);
    QTest::qWait(50); // blocks captured before the stop may still be on their way
    const int blocks = sink.blocks.size();
    QTest::qWait(200);
    QCOMPARE(sink.blocks.size(), blocks);
}

void tst_LiveAudioCapturers::sdkCapturerMovesToAnotherDevice()
{
    if (!m_sdkCapture)
        QSKIP("the media SDK's audio capture family answers -1 (not built)");
    HxTestLogCapture log;
    HxAudioCapturerSdk capturer;
    HxLiveTestAudioSink sink;
    capturer.addSink(&sink);
    capturer.setDeviceName(QStringLiteral("Virtual Microphone"));
    capturer.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(!sink.blocks.isEmpty(), 10000);
    log.clear();
    capturer.setDeviceName(QStringLiteral("Second Microphone"));
    QVERIFY(capturer.isActive());
    // The old handle is stopped and released before the next one is made.
    const QStringList lines = log.matching(QStringLiteral("Hx.AudioCapturerSdk"));
    const auto at = [&](const QString &part) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(part))
                return i;
        }
        return -1;
    };
    QVERIFY(at(QStringLiteral("Stopping Capture.")) >= 0);
    QVERIFY(at(QStringLiteral("HX_ReleaseAudioCapture AudioCapturer Handle ok."))
            > at(QStringLiteral("Stopping Capture.")));
    QVERIFY(at(QStringLiteral("Creating AudioCapturer Handle."))
            > at(QStringLiteral("HX_ReleaseAudioCapture AudioCapturer Handle ok.")));
    QVERIFY(at(QStringLiteral("\"audio=Second Microphone\""))
            > at(QStringLiteral("Creating AudioCapturer Handle.")));
    const int blocks = sink.blocks.size();
    QTRY_VERIFY_WITH_TIMEOUT(sink.blocks.size() > blocks + 5, 10000);
}

void tst_LiveAudioCapturers::sdkCapturerThatCannotStart()
{
    if (!m_sdkCapture)
        QSKIP("the media SDK's audio capture family answers -1 (not built)");
    // The SDK refuses a device name longer than it can hold.
    const QString tooLong(300, QLatin1Char('m'));
    HxAudioCapturerSdk capturer;
    capturer.setDeviceName(tooLong);
    capturer.setActive(true);
    QVERIFY(!capturer.isActive());
    capturer.setDeviceName(QStringLiteral("Virtual Microphone"));
    capturer.setActive(true);
    QVERIFY(capturer.isActive());
    QSignalSpy active(&capturer, &HxMediaSource::activeChanged);
    capturer.setDeviceName(tooLong);
    QVERIFY(!capturer.isActive());
    QCOMPARE(active.count(), 1);
}

void tst_LiveAudioCapturers::sdkCapturerOfAMissingDevice()
{
    if (!m_sdkCapture)
        QSKIP("the media SDK's audio capture family answers -1 (not built)");
    // The SDK opens the device on its capture thread: a missing one comes
    // back as an info event, and the capturer stays active without sound.
    HxTestLogCapture log;
    HxAudioCapturerSdk capturer;
    HxLiveTestAudioSink sink;
    capturer.addSink(&sink);
    capturer.setDeviceName(QStringLiteral("No Such Microphone"));
    capturer.setActive(true);
    QVERIFY(capturer.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!log.matching(QStringLiteral("W Hx.MediaObject info: 14")).isEmpty(), 5000);
    QVERIFY(sink.blocks.isEmpty());
}

void tst_LiveAudioCapturers::qtCapturerHearsTheMicrophone()
{
    HxAudioCapturer capturer;
    HxLiveTestAudioSink sink;
    capturer.addSink(&sink);
    capturer.setDeviceName(QStringLiteral("virt_mic_in"));
    capturer.setActive(true);
    QVERIFY(capturer.isActive());
    // Qt's PulseAudio input starts late, and reads twice a second.
    QTRY_VERIFY_WITH_TIMEOUT(sink.peakSince(0) > 6000, 15000);
    const HxLiveTestAudioSink::Block block = sink.blocks.last();
    QCOMPARE(block.size % 4, 0);
    QVERIFY(qAbs(block.pts - QDateTime::currentMSecsSinceEpoch()) < 5000);
    capturer.setActive(false);
    const int blocks = sink.blocks.size();
    QTest::qWait(700);
    QCOMPARE(sink.blocks.size(), blocks);
    // Qt's PulseAudio back-end, which closes its connection from an exit
    // handler and now and then aborts there, was never loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(!maps.readAll().contains("libqtmedia_pulse"));
}

void tst_LiveAudioCapturers::qtCapturerWithoutItsDeviceStaysSilent()
{
    HxAudioCapturer capturer;
    HxLiveTestAudioSink sink;
    capturer.addSink(&sink);
    capturer.setDeviceName(QStringLiteral("no such input"));
    capturer.setActive(true);
    QVERIFY(capturer.isActive());
    QTest::qWait(1200);
    QVERIFY(sink.blocks.isEmpty());
    // Renamed to the real one while active, it records.
    capturer.setDeviceName(QStringLiteral("virt_mic_in"));
    QVERIFY(capturer.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!sink.blocks.isEmpty(), 15000);
}

QTEST_GUILESS_MAIN(tst_LiveAudioCapturers)
#include "tst_live_audiocapturers.moc"
