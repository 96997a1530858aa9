// Audio and video capture through the capture stand-in: the virtual lavfi
// devices here, PulseAudio and the X desktop where the test runs with them.
#include "caudiocapturer.h"
#include "cvideocapturer.h"
#include "mediasdk.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <ctime>
#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// One call of onInfo(), stored with its arguments so that the test thread can check them later.
struct Event
{
    void *object;
    int objType, infoType, code;
    void *user;
};

// Guards events, which onInfo() fills while the test thread polls it.
std::mutex eventLock;
std::vector<Event> events;

int onInfo(void *object, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int code, void *user)
{
    std::lock_guard<std::mutex> guard(eventLock);
    events.push_back({object, objType, infoType, code, user});
    return 0;
}

// Matches the object and the code but not the two types, so a test that cares about those checks
// them on lastEvent(). Counting by handle keeps the events of other objects out.
int eventsFor(void *object, int code)
{
    std::lock_guard<std::mutex> guard(eventLock);
    int n = 0;
    for (const Event &e : events)
        n += e.object == object && e.code == code;
    return n;
}

// Returns a copy, which stays valid after the lock is released and when more events are added.
// With no events it is a zeroed Event.
Event lastEvent()
{
    std::lock_guard<std::mutex> guard(eventLock);
    return events.empty() ? Event {} : events.back();
}

// Collects what a PCM callback delivers. The three vectors grow together under the lock, so the
// same index in each belongs to the same block.
struct Pcm
{
    std::mutex lock;
    std::vector<std::vector<short>> blocks;
    std::vector<long long> stamps;
    std::vector<void *> handles;

    static int callback(HX_HANDLE handle, const short *pcm, int count, long long ptsMs, void *user)
    {
        // The user pointer given at registration must be a Pcm, since the cast isn't checked.
        auto *self = static_cast<Pcm *>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        // The samples are copied, so the tests can read them after the callback has returned.
        self->blocks.emplace_back(pcm, pcm + count);
        self->stamps.push_back(ptsMs);
        self->handles.push_back(handle);
        return 0;
    }
    // Takes the lock itself, so it must not be called by code that already holds it: std::mutex
    // isn't recursive.
    int size()
    {
        std::lock_guard<std::mutex> guard(lock);
        return int(blocks.size());
    }
};

// Zero crossings per second of the left channel.
double frequency(const std::vector<std::vector<short>> &blocks, int sampleRate)
{
    int crossings = 0;
    long frames = 0;
    short previous = 0;
    for (const auto &block : blocks) {
        // The samples are interleaved stereo, so a step of two stays on the left channel; the
        // bound skips an incomplete last pair.
        for (size_t i = 0; i + 1 < block.size(); i += 2) {
            // Zero counts as positive, so silence gives no crossings. The previous sample is
            // carried from block to block, so a crossing on a block border is counted too.
            if ((previous < 0) != (block[i] < 0))
                ++crossings;
            previous = block[i];
            ++frames;
        }
    }
    // Each period crosses zero twice. 2000 crossings in 44100 frames at 44100 Hz give 2000 / 2 *
    // 44100 / 44100 = 1000 Hz. No frames give 0 and no division by zero.
    return frames ? crossings / 2.0 * sampleRate / frames : 0;
}

// Looks at both channels. Each sample is widened to int before abs(), so -32768 gives 32768, which
// a short can't hold.
int peak(const std::vector<std::vector<short>> &blocks)
{
    int top = 0;
    for (const auto &block : blocks)
        for (short v : block)
            top = std::max(top, std::abs(int(v)));
    return top;
}

// Counts the CPU time of all threads in the process, so a capture thread that spins is seen even
// while the test thread sleeps.
double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Collects what a video capturer delivers: the stamps of all pictures, but the size and bytes of
// only the last one.
struct Pictures
{
    std::mutex lock;
    int count = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> last;
    std::vector<int64_t> stamps;
    // Atomic because the failure callbacks increment it without taking the lock.
    std::atomic<int> failures {0};

    // The function returned holds a pointer to this object, so the object must outlive the
    // capturer that uses it. The tests declare it before the capturer, which makes it the later
    // one to be destroyed.
    CVideoCapturer::Output output()
    {
        return [this](const uint8_t *picture, int w, int h, int64_t ptsMs) {
            std::lock_guard<std::mutex> guard(lock);
            ++count;
            width = w;
            height = h;
            // A full-size brightness plane and two quarter-size colour planes: 160 x 120 gives
            // 19200 + 9600 = 28800 bytes. The cast comes first so that the whole product is
            // computed as size_t.
            last.assign(picture, picture + size_t(w) * h * 3 / 2);
            stamps.push_back(ptsMs);
        };
    }
    int frames()
    {
        std::lock_guard<std::mutex> guard(lock);
        return count;
    }
};

// The virtual microphone's tone: lavfi's sine at 1/8 of full scale, made
// stereo at -3 dB.
constexpr int VirtualPeak = 2896;

// Sets the variable for the life of the object. The destructor removes it even when a failed check
// returns early, so the next test doesn't inherit it; a value set before the test isn't restored.
class VirtualDevices
{
public:
    explicit VirtualDevices(const QByteArray &value) { qputenv("HX_CAPTURE_VIRTUAL", value); }
    ~VirtualDevices() { qunsetenv("HX_CAPTURE_VIRTUAL"); }
};

} // namespace

class TestCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void audio_deliversPacedFramesWithTimeStamps();
    void audio_volumeScalesAndIsLimited();
    void audio_pitchShiftsTheTone();
    void audio_missingDeviceReportsOnce();
    void audio_deviceThatDiesReportsWithoutSpinning();
    void audio_secondInitKeepsTheFirstDevice();
    void audio_refusals();
    void audio_handleServesAsMixer();
    void audio_pulseMicrophone();

    void video_scaledToConfiguredSize();
    void video_missingOrDyingCamera();
    void video_desktopFromOffsets();
};

void TestCapture::initTestCase()
{
    HX_InitSDK();
    // Registered once for all tests, so init() must empty the event list before each of them.
    HX_SetCALLBACK_INFO(&onInfo, nullptr);
}

void TestCapture::cleanupTestCase()
{
    HX_UnInitSDK();
}

void TestCapture::init()
{
    std::lock_guard<std::mutex> guard(eventLock);
    events.clear();
}

void TestCapture::audio_deliversPacedFramesWithTimeStamps()
{
    VirtualDevices on("1");
    Pcm pcm;
    int user = 0;
    HX_HANDLE h = HX_CreateAudioCapture();
    QVERIFY(h);
    QCOMPARE(HX_SetCALLBACK_AUDIOCAPTURE(h, &Pcm::callback, &pcm), 0);
    QCOMPARE(HX_InitAudioCapture(h, "audio=Virtual Microphone", 44100, 1, 3), 0);
    long long before = 0;
    // Read before the start, as a lower limit for the first stamp.
    HX_GetCurrentTime(before);
    QCOMPARE(HX_StartAudioCapture(h), 0);
    // 30 blocks are about 0.7 s of sound (30 * 1024 / 44100), enough for the rate and frequency
    // checks below.
    QTRY_VERIFY_WITH_TIMEOUT(pcm.size() >= 30, 10000);
    QCOMPARE(HX_StopAudioCapture(h), 0);
    (void)user;

    std::lock_guard<std::mutex> guard(pcm.lock);
    QCOMPARE(pcm.handles.front(), h);
    for (const auto &block : pcm.blocks)
        QCOMPARE(int(block.size()), 2048);
    // The first frame carries the start time; each later one the start time
    // plus the samples scheduled before it (nothing was dropped here).
    // Frames are stamped on the clock's grid of 1024 samples, whether or not
    // a tick found enough samples (the first ones may not).
    const long long start = pcm.stamps.front();
    QVERIFY(start >= before);
    // The length of one block in milliseconds, about 23.22.
    const double tick = 1024 * 1000.0 / 44100;
    for (size_t k = 1; k < pcm.stamps.size(); ++k) {
        // Stamps are whole milliseconds, so they may lie up to 1 ms off the grid. A stamp 70 ms
        // after the start is 3.015 ticks; three ticks are 69.66 ms, so it is 0.34 ms off and
        // passes.
        const double ticks = (pcm.stamps[k] - start) / tick;
        QVERIFY2(std::abs(ticks - std::round(ticks)) * tick <= 1.0, qPrintable(QString::number(ticks)));
        // Two neighbouring ticks lie 23.22 ms apart, which whole milliseconds show as 23 or 24; a
        // smaller gap would mean two blocks on one tick.
        QVERIFY(pcm.stamps[k] - pcm.stamps[k - 1] >= 23);
    }
    // Paced at the device's rate: most ticks deliver.
    QVERIFY((pcm.stamps.back() - start) / tick < pcm.stamps.size() + 5);
    QVERIFY(std::abs(frequency(pcm.blocks, 44100) - 1000) < 50);
    // Code 14 is the event that a failing device raises, as the tests of missing and dying devices
    // show; here there must be none.
    QCOMPARE(eventsFor(h, 14), 0);
    HX_ReleaseAudioCapture(h);
}

void TestCapture::audio_volumeScalesAndIsLimited()
{
    VirtualDevices on("1");
    int volume = -1;
    HX_HANDLE h = HX_CreateAudioCapture();
    // Before the init the call already succeeds, and -1 is what it leaves in volume.
    QCOMPARE(HX_GetAudioVolume(h, volume), 0);
    QCOMPARE(volume, -1);
    QCOMPARE(HX_InitAudioCapture(h, "audio=Virtual Microphone", 44100, 1, 3), 0);
    QCOMPARE(HX_GetAudioVolume(h, volume), 0);
    QCOMPARE(volume, 100);
    // A value out of range isn't refused: the call returns 0 and stores the nearest limit, here
    // 100 for 150 and below 0 for -5.
    QCOMPARE(HX_SetAudioVolume(h, 150), 0);
    QCOMPARE(HX_GetAudioVolume(h, volume), 0);
    QCOMPARE(volume, 100);
    QCOMPARE(HX_SetAudioVolume(h, -5), 0);
    QCOMPARE(HX_GetAudioVolume(h, volume), 0);
    QCOMPARE(volume, 0);

    Pcm silent;
    HX_SetCALLBACK_AUDIOCAPTURE(h, &Pcm::callback, &silent);
    QCOMPARE(HX_StartAudioCapture(h), 0);
    // At volume 0 blocks must still arrive, with zero samples; waiting for ten keeps the peak
    // check from passing on an empty list.
    QTRY_VERIFY_WITH_TIMEOUT(silent.size() >= 10, 10000);
    HX_StopAudioCapture(h);
    {
        std::lock_guard<std::mutex> guard(silent.lock);
        QCOMPARE(peak(silent.blocks), 0);
    }

    // Full volume passes the tone unchanged.
    Pcm loud;
    // The handle is used again with a new collector. The callback is exchanged only while capture
    // is stopped, so no block of the old volume lands in the new collector.
    HX_SetCALLBACK_AUDIOCAPTURE(h, &Pcm::callback, &loud);
    HX_SetAudioVolume(h, 100);
    QCOMPARE(HX_StartAudioCapture(h), 0);
    QTRY_VERIFY_WITH_TIMEOUT(loud.size() >= 10, 10000);
    HX_StopAudioCapture(h);
    {
        std::lock_guard<std::mutex> guard(loud.lock);
        // The expected peak is 32768 / 8 = 4096, times 0.7071 for the 3 dB, which is 2896; the 2
        // allows for rounding.
        QVERIFY2(std::abs(peak(loud.blocks) - VirtualPeak) <= 2,
                 qPrintable(QString::number(peak(loud.blocks))));
    }

    // Volume 80: the table's gain, 20 steps of 70/101 dB down.
    Pcm quieter;
    HX_SetCALLBACK_AUDIOCAPTURE(h, &Pcm::callback, &quieter);
    HX_SetAudioVolume(h, 80);
    QCOMPARE(HX_StartAudioCapture(h), 0);
    QTRY_VERIFY_WITH_TIMEOUT(quieter.size() >= 10, 10000);
    HX_StopAudioCapture(h);
    // Held until the function returns, so capture has to be stopped first: its callback waits for
    // the same lock.
    std::lock_guard<std::mutex> guard(quieter.lock);
    // 20 steps are 13.86 dB, a factor of 10^(-0.693) = 0.203, so the peak should be close to 587.
    const double gain = std::pow(10.0, -20 * (70.0 / 101.0) / 20.0);
    QVERIFY(std::abs(peak(quieter.blocks) - VirtualPeak * gain) <= 2);
    HX_ReleaseAudioCapture(h);
}

void TestCapture::audio_pitchShiftsTheTone()
{
    VirtualDevices on("1");
    HX_HANDLE h = HX_CreateAudioCapture();
    // The pitch can be set before the init, and again after it.
    QCOMPARE(HX_SetAudioPitch(h, 1, 0, 12), 0);
    QCOMPARE(HX_InitAudioCapture(h, "audio=Virtual Microphone", 44100, 1, 3), 0);
    QCOMPARE(HX_SetAudioPitch(h, 0, 5, -20), 0);
    // The values are limited as the interface promises.
    CAudioCapturer probe;
    // The arguments are tempo, octaves and semitones. Read back from a separate capturer, 0
    // becomes 0.1, 5 becomes 1 and -20 becomes -12.
    probe.SetPitch(0, 5, -20);
    float tempo, octaves, semitones;
    probe.Pitch(tempo, octaves, semitones);
    QCOMPARE(tempo, 0.1f);
    QCOMPARE(octaves, 1.0f);
    QCOMPARE(semitones, -12.0f);

    Pcm pcm;
    HX_SetCALLBACK_AUDIOCAPTURE(h, &Pcm::callback, &pcm);
    // Replaces the extreme values set above, which would otherwise still shift the tone when the
    // pitch change is switched on in the next line.
    QCOMPARE(HX_SetAudioPitch(h, 1.0f, 0, 12), 0);
    HX_SetAudioPitchEnable(h, true);
    QCOMPARE(HX_StartAudioCapture(h), 0);
    // 40 blocks leave at least 30 to measure after the first ten are dropped below.
    QTRY_VERIFY_WITH_TIMEOUT(pcm.size() >= 40, 10000);
    HX_StopAudioCapture(h);
    std::lock_guard<std::mutex> guard(pcm.lock);
    // Twelve semitones up: the 1000 Hz tone comes out at 2000 Hz (after the
    // shifter's first silent frames).
    std::vector<std::vector<short>> settled(pcm.blocks.begin() + 10, pcm.blocks.end());
    QVERIFY2(std::abs(frequency(settled, 44100) - 2000) < 100,
             qPrintable(QString::number(frequency(settled, 44100))));
    HX_ReleaseAudioCapture(h);
}

void TestCapture::audio_missingDeviceReportsOnce()
{
    VirtualDevices on("1");
    Pcm pcm;
    int user = 0;
    HX_HANDLE h = HX_CreateAudioCapture();
    HX_SetCALLBACK_AUDIOCAPTURE(h, &Pcm::callback, &user);
    // Replaces the registration above, whose user pointer is an int that Pcm::callback must never
    // be handed. The last registration before the start is the one that counts.
    HX_SetCALLBACK_AUDIOCAPTURE(h, &Pcm::callback, &pcm);
    QCOMPARE(HX_InitAudioCapture(h, "audio=No Such Microphone", 44100, 1, 3), 0);
    // Neither the init nor the start reports the missing device in its result: both return 0, and
    // the failure arrives later as an event of code 14.
    QCOMPARE(HX_StartAudioCapture(h), 0);
    QTRY_COMPARE(eventsFor(h, 14), 1);
    const Event event = lastEvent();
    QCOMPARE(event.objType, int(OBJ_TYPE_AUDIOCAPTURE));
    QCOMPARE(event.infoType, int(INFO_TYPE_ERROR));
    // The event carries the user pointer of the capture callback, the newest one, and not the null
    // pointer given to HX_SetCALLBACK_INFO.
    QCOMPARE(event.user, static_cast<void *>(&pcm));
    // Time for a repeated report to show up before the count is checked again.
    QTest::qWait(200);
    QCOMPARE(pcm.size(), 0);
    QCOMPARE(eventsFor(h, 14), 1);
    QCOMPARE(HX_StopAudioCapture(h), 0);

    // Started again, the device is opened anew, and fails anew.
    QCOMPARE(HX_StartAudioCapture(h), 0);
    QTRY_COMPARE(eventsFor(h, 14), 2);
    HX_StopAudioCapture(h);
    HX_ReleaseAudioCapture(h);
}

void TestCapture::audio_deviceThatDiesReportsWithoutSpinning()
{
    // Offers a device that works at first and then ends, unlike the missing one above, which never
    // opens.
    VirtualDevices on("audio=Unplugged|0.5");
    Pcm pcm;
    HX_HANDLE h = HX_CreateAudioCapture();
    HX_SetCALLBACK_AUDIOCAPTURE(h, &Pcm::callback, &pcm);
    QCOMPARE(HX_InitAudioCapture(h, "audio=Unplugged", 44100, 1, 3), 0);
    QCOMPARE(HX_StartAudioCapture(h), 0);
    QTRY_COMPARE_WITH_TIMEOUT(eventsFor(h, 14), 1, 10000);
    // Blocks did arrive before the failure, so the device was really open.
    QVERIFY(pcm.size() > 5);

    // Gone for good: neither thread spins while waiting for the stop.
    const int delivered = pcm.size();
    const double cpuBefore = processCpuSeconds();
    // A single spinning thread would use about 0.6 s of CPU in this time, four times the limit
    // below.
    QTest::qWait(600);
    const double cpuSpent = processCpuSeconds() - cpuBefore;
    QVERIFY2(cpuSpent < 0.15, qPrintable(QString("%1 s of CPU in 0.6 s").arg(cpuSpent)));
    // 600 ms hold about 26 ticks of 23.22 ms, so one block per tick still fits; a loop that
    // delivers without pacing would go far beyond 30.
    QVERIFY(pcm.size() <= delivered + 30);
    QCOMPARE(eventsFor(h, 14), 1);
    QCOMPARE(HX_StopAudioCapture(h), 0);
    HX_ReleaseAudioCapture(h);
}

void TestCapture::audio_secondInitKeepsTheFirstDevice()
{
    CAudioCapturer capturer;
    // On the class itself a second Init replaces the first device. The handle used below behaves
    // differently and keeps the first.
    QCOMPARE(capturer.Init(nullptr, nullptr, "audio=First", 44100, 1, 3), 0);
    QCOMPARE(capturer.Init(nullptr, nullptr, "audio=Second", 48000, 1, 3), 0);
    QCOMPARE(QString::fromStdString(capturer.Device()), QString("audio=Second"));

    // Through the handle a second init changes nothing.
    VirtualDevices on("1");
    HX_HANDLE h = HX_CreateAudioCapture();
    Pcm pcm;
    HX_SetCALLBACK_AUDIOCAPTURE(h, &Pcm::callback, &pcm);
    QCOMPARE(HX_InitAudioCapture(h, "audio=Virtual Microphone", 44100, 1, 3), 0);
    // Returns 0 but must have no effect: had this device been taken, the start would have raised
    // event 14 and delivered nothing.
    QCOMPARE(HX_InitAudioCapture(h, "audio=No Such Microphone", 8000, 1, 3), 0);
    QCOMPARE(HX_StartAudioCapture(h), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pcm.size() >= 3, 10000);
    HX_StopAudioCapture(h);
    QCOMPARE(eventsFor(h, 14), 0);
    HX_ReleaseAudioCapture(h);
}

void TestCapture::audio_refusals()
{
    int volume = 5;
    QCOMPARE(HX_SetCALLBACK_AUDIOCAPTURE(nullptr, &Pcm::callback, nullptr), -1);
    QCOMPARE(HX_InitAudioCapture(nullptr, "audio=x", 44100, 1, 3), -1);
    QCOMPARE(HX_StartAudioCapture(nullptr), -1);
    QCOMPARE(HX_StopAudioCapture(nullptr), -1);
    QCOMPARE(HX_SetAudioPitch(nullptr, 1, 0, 0), -1);
    QCOMPARE(HX_SetAudioVolume(nullptr, 50), -1);
    QCOMPARE(HX_GetAudioVolume(nullptr, volume), -1);
    // These two return nothing, so the test is only that a null handle doesn't crash them.
    HX_SetAudioPitchEnable(nullptr, true);
    HX_ReleaseAudioCapture(nullptr);

    HX_HANDLE h = HX_CreateAudioCapture();
    // Without an init the start is refused, but the stop succeeds, since there is nothing to stop.
    QCOMPARE(HX_StartAudioCapture(h), -1);
    QCOMPARE(HX_StopAudioCapture(h), 0);
    QCOMPARE(HX_InitAudioCapture(h, nullptr, 44100, 1, 3), -1);
    // The device name lives in a field of 256 bytes: longer names are refused,
    // not cut into the name of another device.
    const std::string tooLong = "audio=" + std::string(250, 'x');
    // "audio=" is 6 characters, so this name has 256 and needs 257 bytes with its terminator. The
    // next one has 255 and just fits. That it is accepted also shows that a refused init doesn't
    // use up the handle.
    QCOMPARE(HX_InitAudioCapture(h, tooLong.c_str(), 44100, 1, 3), -1);
    const std::string longest = "audio=" + std::string(249, 'x');
    QCOMPARE(HX_InitAudioCapture(h, longest.c_str(), 44100, 1, 3), 0);
    HX_ReleaseAudioCapture(h);
}

void TestCapture::audio_handleServesAsMixer()
{
    Pcm mixed;
    HX_HANDLE h = HX_CreateAudioCapture();
    QCOMPARE(HX_SetCALLBACK_AUDIOMIX(h, &Pcm::callback, &mixed), 0);
    QCOMPARE(HX_InitAudioMix(h), 0);
    // Queued before the start, the master's block is the first mix (no
    // block on the clock before it).
    const std::vector<short> block(2048, 321);
    // The stamp 77 and the sample value 321 are markers: both must come out of the mixer
    // unchanged.
    QCOMPARE(HX_AddAudioMixData(h, block.data(), 2048, 77, 1), 0);
    QCOMPARE(HX_StartAudioMix(h), 0);
    QTRY_COMPARE(mixed.size(), 1);
    QCOMPARE(HX_StopAudioMix(h), 0);
    {
        std::lock_guard<std::mutex> guard(mixed.lock);
        QCOMPARE(mixed.stamps[0], 77LL);
        QCOMPARE(int(mixed.blocks[0][5]), 321);
    }
    // Both families in one record; releasing it as a capture frees the mixer.
    VirtualDevices on("1");
    Pcm captured;
    HX_SetCALLBACK_AUDIOCAPTURE(h, &Pcm::callback, &captured);
    // The same handle now gets a capture device as well, and both sides run at once from here.
    QCOMPARE(HX_InitAudioCapture(h, "audio=Virtual Microphone", 44100, 1, 3), 0);
    QCOMPARE(HX_StartAudioCapture(h), 0);
    QCOMPARE(HX_StartAudioMix(h), 0);
    QTRY_VERIFY_WITH_TIMEOUT(captured.size() >= 2, 10000);
    HX_StopAudioCapture(h);
    HX_StopAudioMix(h);
    // The captured PCM does not reach the mixer: what the restarted mixer
    // gave on the clock, without a master block, is silence.
    {
        // Starts at 1 because block 0 is the mix of 321 checked above. The tone being captured
        // would show up here as non-zero samples.
        std::lock_guard<std::mutex> guard(mixed.lock);
        for (size_t i = 1; i < mixed.blocks.size(); ++i)
            QVERIFY(std::all_of(mixed.blocks[i].begin(), mixed.blocks[i].end(), [](short v) { return v == 0; }));
    }
    HX_ReleaseAudioCapture(h);
}

void TestCapture::audio_pulseMicrophone()
{
    // No virtual device is switched on in this test, so the name is looked up on a real PulseAudio
    // server, and the test is skipped where none is set.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("needs the test PulseAudio server");
    Pcm pcm;
    HX_HANDLE h = HX_CreateAudioCapture();
    HX_SetCALLBACK_AUDIOCAPTURE(h, &Pcm::callback, &pcm);
    QCOMPARE(HX_InitAudioCapture(h, "audio=VirtualMic", 44100, 1, 3), 0);
    QCOMPARE(HX_StartAudioCapture(h), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pcm.size() >= 10, 10000);
    HX_StopAudioCapture(h);
    QCOMPARE(eventsFor(h, 14), 0);
    std::lock_guard<std::mutex> guard(pcm.lock);
    QCOMPARE(int(pcm.blocks.back().size()), 2048);
    HX_ReleaseAudioCapture(h);
}

void TestCapture::video_scaledToConfiguredSize()
{
    VirtualDevices on("1");
    Pictures pictures;
    CVideoCapturer capturer;
    QCOMPARE(capturer.Configure(
                 pictures.output(), [&] { ++pictures.failures; }, "video=Virtual Camera", 0, 0, 160, 120, 25),
             0);
    long long before = 0;
    HX_GetCurrentTime(before);
    QCOMPARE(capturer.StartCapture(), 0);
    // A second start while running is accepted and returns 0 as well.
    QCOMPARE(capturer.StartCapture(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pictures.frames() >= 10, 10000);
    QCOMPARE(capturer.StopCapture(), 0);
    std::lock_guard<std::mutex> guard(pictures.lock);
    QCOMPARE(pictures.width, 160);
    QCOMPARE(pictures.height, 120);
    // The picture holds 28800 bytes, of which the first 19200 are the brightness plane that the
    // contrast check below reads.
    QCOMPARE(int(pictures.last.size()), 160 * 120 * 3 / 2);
    QVERIFY(pictures.stamps.front() >= before);
    // Equal neighbouring stamps pass; only a step backwards fails.
    QVERIFY(std::is_sorted(pictures.stamps.begin(), pictures.stamps.end()));
    // A test picture, not a blank one.
    QVERIFY(*std::max_element(pictures.last.begin(), pictures.last.begin() + 160 * 120)
            > *std::min_element(pictures.last.begin(), pictures.last.begin() + 160 * 120) + 100);
    QCOMPARE(pictures.failures.load(), 0);

    // A zero width, a zero frame rate and a null device name are each refused when configuring,
    // before a start is tried.
    QCOMPARE(capturer.Configure(nullptr, nullptr, "video=x", 0, 0, 0, 120, 25), -1);
    QCOMPARE(capturer.Configure(nullptr, nullptr, "video=x", 0, 0, 160, 120, 0), -1);
    QCOMPARE(capturer.Configure(nullptr, nullptr, nullptr, 0, 0, 160, 120, 25), -1);
}

void TestCapture::video_missingOrDyingCamera()
{
    // Only the dying camera is offered, so the lost one below can't be opened.
    VirtualDevices on("video=Dying Camera|0.4");
    Pictures missing;
    CVideoCapturer none;
    QCOMPARE(none.Configure(
                 missing.output(), [&] { ++missing.failures; }, "video=Lost Camera", 0, 0, 160, 120, 15),
             0);
    // As with audio, the start returns 0, and the failure comes later through the callback, once
    // and without a picture.
    QCOMPARE(none.StartCapture(), 0);
    QTRY_COMPARE(missing.failures.load(), 1);
    QCOMPARE(missing.frames(), 0);
    none.StopCapture();

    Pictures dying;
    CVideoCapturer camera;
    QCOMPARE(camera.Configure(
                 dying.output(), [&] { ++dying.failures; }, "video=Dying Camera", 0, 0, 160, 120, 15),
             0);
    QCOMPARE(camera.StartCapture(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(dying.failures.load(), 1, 10000);
    // Some pictures must come first, so this is a camera that ends and not one that fails to open.
    QVERIFY(dying.frames() >= 3);
    camera.StopCapture();
    // Checked again after the stop, which must not report a second failure.
    QCOMPARE(dying.failures.load(), 1);
}

void TestCapture::video_desktopFromOffsets()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display");
    Pictures pictures;
    CVideoCapturer desktop;
    // For the desktop, 100 and 50 are the offsets of the grabbed area and 320 x 240 its size,
    // which the delivered pictures must have.
    QCOMPARE(desktop.Configure(
                 pictures.output(), [&] { ++pictures.failures; }, "video=desktop", 100, 50, 320, 240, 10),
             0);
    QCOMPARE(desktop.StartCapture(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(pictures.frames() >= 3, 10000);
    desktop.StopCapture();
    QCOMPARE(pictures.width, 320);
    QCOMPARE(pictures.height, 240);
    QCOMPARE(pictures.failures.load(), 0);

    // An area outside the screen cannot be grabbed: reported, not captured.
    Pictures outside;
    CVideoCapturer beyond;
    QCOMPARE(beyond.Configure(
                 outside.output(), [&] { ++outside.failures; }, "video=desktop", 5000, 5000, 320, 240, 10),
             0);
    QCOMPARE(beyond.StartCapture(), 0);
    QTRY_COMPARE(outside.failures.load(), 1);
    beyond.StopCapture();
    QCOMPARE(outside.frames(), 0);
}

// Runs without a GUI application object, so the tests need no display, apart from the desktop one,
// which skips itself.
QTEST_GUILESS_MAIN(TestCapture)
#include "tst_mediasdk_capture.moc"
