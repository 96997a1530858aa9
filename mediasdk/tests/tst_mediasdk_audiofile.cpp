// The audio file player on files that ffmpeg makes for the test, with SDL's
// dummy audio driver pacing it.
#include "hxplayertestutils.h"
#include "hxtestffmpeg.h"
#include "hxtestutils.h"
#include "mediasdk.h"

#include <QTemporaryDir>

#include <QtTest>
#include <atomic>
#include <thread>

namespace {

struct AudioFile
{
    // Members are set up in this order before the constructor body runs, so the handle and the
    // recorder both exist when the callback is registered with them.
    HX_HANDLE h = HX_CreateAudioFile();
    HxMediaRecorder recorder;

    AudioFile() { HX_SetCALLBACK_AUDIOFILE(h, &HxMediaRecorder::audio, &recorder); }
    // The body runs before the members are destroyed, so the player is stopped and released while
    // the recorder its callback writes to still exists. The results are ignored because some tests
    // end with a handle that was never initialised, where the stop returns -1.
    ~AudioFile()
    {
        HX_StopAudioFile(h);
        HX_ReleaseAudioFile(h);
    }
};

} // namespace

class TestAudioFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { HX_UnInitSDK(); }
    // The event log is one instance shared by the whole process. QtTest calls this before each
    // test function and each data row, so the event counts below start from zero, even if a new
    // handle happens to get the value of a released one.
    void init() { HxEventLog::instance().clear(); }

    void open_data();
    void open();
    void blocksInRealTime_data();
    void blocksInRealTime();
    void pauseAndResumeEvents();
    void endOfFileAndStartAgain_data();
    void endOfFileAndStartAgain();
    void otherOutputsComeAndGo();
    void volumeAndPlayAloud_data();
    void volumeAndPlayAloud();
    void seekAndTimes();
    void refusesBadHandles();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestAudioFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    HX_InitSDK();
    HxEventLog::instance().install();
    QString error;
    HxTestMediaOptions tone;
    tone.video = false;
    tone.seconds = 30;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("tone.m4a"), tone, &error), qPrintable(error));
    // The audio variants are copies of tone, so they stay without video unless a field is changed.
    // This one differs in rate, channel count and codec from the 44100 Hz stereo blocks that
    // blocksInRealTime() expects, which forces a conversion.
    HxTestMediaOptions mp3 = tone;
    mp3.seconds = 5;
    mp3.sampleRate = 22050;
    mp3.channels = 1;
    mp3.audioCodec = "libmp3lame";
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("mono22k.mp3"), mp3, &error), qPrintable(error));
    HxTestMediaOptions surround = tone;
    surround.seconds = 5;
    surround.sampleRate = 48000;
    surround.channels = 6;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("surround.m4a"), surround, &error), qPrintable(error));
    HxTestMediaOptions second = tone;
    second.seconds = 1;
    second.audioCodec = "pcm_s16le";
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("second.wav"), second, &error), qPrintable(error));
    second.audioCodec = "aac";
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("second.m4a"), second, &error), qPrintable(error));
    second.audioCodec = "libmp3lame";
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("second.mp3"), second, &error), qPrintable(error));
    // Built from the default options instead of a copy of tone, so it keeps its video stream.
    // otherOutputsComeAndGo() plays it in the local player.
    HxTestMediaOptions clip;
    clip.seconds = 5;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("clip.mp4"), clip, &error), qPrintable(error));
    HxTestMediaOptions picture;
    picture.audio = false;
    picture.seconds = 1;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("picture.mp4"), picture, &error), qPrintable(error));
    QVERIFY(hxtest::writeFile(path("notmedia.mp3"), hxtest::patternData(100000)));
    // Keeping only the first half of the file loses the index that the player needs, so the
    // truncated row in open_data() expects the init to fail.
    const QByteArray m4a = hxtest::readFile(path("tone.m4a"));
    QVERIFY(hxtest::writeFile(path("truncated.m4a"), m4a.left(m4a.size() / 2)));
}

void TestAudioFile::open_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("result");
    QTest::newRow("m4a") << "tone.m4a" << 0;
    QTest::newRow("mp3") << "mono22k.mp3" << 0;
    QTest::newRow("wav") << "second.wav" << 0;
    QTest::newRow("no audio") << "picture.mp4" << -1;
    QTest::newRow("not media") << "notmedia.mp3" << -1;
    QTest::newRow("truncated (no index)") << "truncated.m4a" << -1;
    QTest::newRow("missing") << "missing.m4a" << -1;
}

void TestAudioFile::open()
{
    QFETCH(QString, file);
    QFETCH(int, result);
    AudioFile audio;
    // The expected result comes from the data row: 0 for files with a readable audio stream, -1
    // for the others.
    QCOMPARE(HX_InitAudioFile(audio.h, path(file).toUtf8().constData(), true), result);
    // A second init, after success or failure alike.
    QCOMPARE(HX_InitAudioFile(audio.h, path("tone.m4a").toUtf8().constData(), true), -1);
    // A failed init leaves a handle that can't be started, and as checked just above it can't be
    // given another file either.
    if (result != 0)
        QCOMPARE(HX_StartAudioFile(audio.h), -1);
}

void TestAudioFile::blocksInRealTime_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("44100 stereo aac") << "tone.m4a";
    QTest::newRow("22050 mono mp3") << "mono22k.mp3";
    QTest::newRow("48000 5.1 aac") << "surround.m4a";
}

void TestAudioFile::blocksInRealTime()
{
    QFETCH(QString, file);
    AudioFile audio;
    QCOMPARE(HX_InitAudioFile(audio.h, path(file).toUtf8().constData(), true), 0);
    QCOMPARE(HX_StartAudioFile(audio.h), 0);
    // Waiting for a few blocks first keeps the time taken by opening and decoding out of the rate
    // measured below.
    QTRY_VERIFY(audio.recorder.audioBlocks > 3);
    const int before = audio.recorder.audioBlocks;
    QElapsedTimer timer;
    timer.start();
    QTest::qWait(1000);
    // Divided by the time really elapsed, because qWait() may take longer than asked: 43 blocks in
    // 1010 ms give 42.6 a second, not 43.
    const double perSecond = (audio.recorder.audioBlocks - before) * 1000.0 / timer.elapsed();
    // 44100 / 1024 = 43 blocks a second.
    QVERIFY2(perSecond > 36 && perSecond < 50, qPrintable(QString::number(perSecond)));
    // 2048 counts single samples: 1024 frames of two channels. The mono and the 5.1 file must
    // arrive in this same stereo layout.
    QCOMPARE(audio.recorder.lastAudioCount.load(), 2048);
    QVERIFY(audio.recorder.peak > 1000);
}

void TestAudioFile::pauseAndResumeEvents()
{
    AudioFile audio;
    QCOMPARE(HX_InitAudioFile(audio.h, path("tone.m4a").toUtf8().constData(), true), 0);
    QCOMPARE(HX_StartAudioFile(audio.h), 0);
    QTRY_VERIFY(audio.recorder.audioBlocks > 3);
    QCOMPARE(HX_PauseAudioFile(audio.h), 0);
    // Pausing a paused player is accepted, and it is reported again: this is why two events of
    // code 6 are expected below.
    QCOMPARE(HX_PauseAudioFile(audio.h), 0);
    QTest::qWait(100); // what was decoded before the pause lands first
    const int blocks = audio.recorder.audioBlocks;
    QTest::qWait(300);
    // No block may arrive during the 300 ms; at the normal pace there would be about 13.
    QCOMPARE(audio.recorder.audioBlocks.load(), blocks);
    QCOMPARE(HX_ResumeAudioFile(audio.h), 0);
    QTRY_VERIFY(audio.recorder.audioBlocks > blocks + 5);
    // Polled, since the last event need not be logged by the time the blocks flow again. Exactly
    // three are expected: two for the pauses and one for the resume, so the start itself adds
    // none.
    QTRY_COMPARE(HxEventLog::instance().eventsOf(audio.h).size(), size_t(3));
    const std::vector<HxPlayerEvent> events = HxEventLog::instance().eventsOf(audio.h);
    QCOMPARE(events[0].code, 6);
    QCOMPARE(events[1].code, 6);
    QCOMPARE(events[2].code, 7);
    QCOMPARE(events[2].objType, int(OBJ_TYPE_AUDIOFILE));
    QCOMPARE(events[2].infoType, int(INFO_TYPE_STATE));
}

void TestAudioFile::endOfFileAndStartAgain_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("wav") << "second.wav";
    QTest::newRow("m4a") << "second.m4a";
    QTest::newRow("mp3") << "second.mp3";
}

void TestAudioFile::endOfFileAndStartAgain()
{
    QFETCH(QString, file);
    AudioFile audio;
    QCOMPARE(HX_InitAudioFile(audio.h, path(file).toUtf8().constData(), true), 0);
    for (int run = 1; run <= 3; ++run) {
        // A start after the end plays the file again from its beginning:
        // the whole tone, with the position moving through the file.
        audio.recorder.resetPeak();
        // The recorder counts over all runs, so each run is measured from its own baseline, taken
        // before the start so that no early block is missed.
        const int before = audio.recorder.audioBlocks;
        QCOMPARE(HX_StartAudioFile(audio.h), 0);
        float seconds = -1;
        // The macro evaluates the whole expression on each poll, so seconds is refreshed every
        // time. The position has to pass 0.5 in every run, which shows that it went back and moved
        // again after the previous end.
        QTRY_VERIFY_WITH_TIMEOUT(HX_GetCurTime(audio.h, seconds) == 0 && seconds >= 0.5f, 3000);
        // Code 9 marks the end of the file. The log isn't cleared between runs, so the count must
        // equal the run number.
        QTRY_COMPARE_WITH_TIMEOUT(HxEventLog::instance().count(audio.h, OBJ_TYPE_AUDIOFILE, 9), run, 5000);
        // One second is 43 whole blocks; the last part block is not
        // delivered (coded formats add a little lead-in and padding).
        const int blocks = audio.recorder.audioBlocks - before;
        QVERIFY2(blocks >= 42 && blocks <= 46,
                 qPrintable(QStringLiteral("run %1: %2 blocks").arg(run).arg(blocks)));
        QVERIFY2(audio.recorder.peak > 2000,
                 qPrintable(QStringLiteral("run %1: peak %2").arg(run).arg(audio.recorder.peak)));
        // Leaves time for a stray second end event or a late block, either of which would break
        // the two comparisons below.
        QTest::qWait(200);
        QCOMPARE(HxEventLog::instance().count(audio.h, OBJ_TYPE_AUDIOFILE, 9), run);
        QCOMPARE(audio.recorder.audioBlocks.load(), before + blocks);
    }
}

// The process's other SDL audio users (players, on threads of their own,
// here one whose speaker cannot be opened) take and let go of SDL's audio
// while the file plays, also at its end and new start: the file's output
// plays on, to the end, and again.
void TestAudioFile::otherOutputsComeAndGo()
{
    // This player belongs to the churn thread until the join; the test thread uses it only before
    // and after.
    HX_HANDLE other = HX_CreateLocalPlayer();
    QCOMPARE(HX_InitLocalPlayer(other, path("clip.mp4").toUtf8().constData()), 0);
    // Atomic because the test thread sets it while the churn thread reads it in its loop.
    std::atomic<bool> stop {false};
    std::thread churn([&] {
        while (!stop) {
            HX_StartLocalPlayer(other, false, "no such speaker");
            HX_StopLocalPlayer(other);
        }
    });
    AudioFile audio;
    QCOMPARE(HX_InitAudioFile(audio.h, path("second.m4a").toUtf8().constData(), true), 0);
    // Several runs let starts and ends of the file fall at different moments of the other player's
    // start and stop cycle.
    for (int run = 1; run <= 4; ++run) {
        const int before = audio.recorder.audioBlocks;
        QCOMPARE(HX_StartAudioFile(audio.h), 0);
        QTRY_COMPARE_WITH_TIMEOUT(HxEventLog::instance().count(audio.h, OBJ_TYPE_AUDIOFILE, 9), run, 5000);
        const int blocks = audio.recorder.audioBlocks - before;
        // 42 blocks are nearly the whole second (42 * 1024 / 44100 = 0.975 s), so output cut short
        // by the other player would fail here, even if the end event came.
        QVERIFY2(blocks >= 42, qPrintable(QStringLiteral("run %1: %2 blocks").arg(run).arg(blocks)));
    }
    stop = true;
    // The thread must be finished before the player it uses is uninitialised and released.
    churn.join();
    HX_UnInitLocalPlayer(other);
    HX_ReleaseLocalPlayer(other);
}

void TestAudioFile::volumeAndPlayAloud_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("aloud");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("minPeak");
    QTest::addColumn<int>("maxPeak");
    // The peak range is wide because the tone has passed a lossy codec. Volumes outside 0 to 100
    // are expected to act as the nearest limit: 400 has the range of 100, and -1 is exact silence
    // like 0. Volume 90 must bring the peak to a little under half.
    QTest::newRow("100") << 100 << true << 100 << 2500 << 3500;
    QTest::newRow("0") << 0 << true << 0 << 0 << 0;
    // Not aloud: the device gets silence, the callback the scaled PCM.
    QTest::newRow("not aloud") << 90 << false << 90 << 1100 << 1600;
    QTest::newRow("above 100") << 400 << true << 100 << 2500 << 3500;
    QTest::newRow("below 0") << -1 << true << 0 << 0 << 0;
}

void TestAudioFile::volumeAndPlayAloud()
{
    QFETCH(int, volume);
    QFETCH(bool, aloud);
    QFETCH(int, stored);
    QFETCH(int, minPeak);
    QFETCH(int, maxPeak);
    AudioFile audio;
    QCOMPARE(HX_SetAudioFileVolume(audio.h, 50), -1); // before init
    QCOMPARE(HX_InitAudioFile(audio.h, path("tone.m4a").toUtf8().constData(), aloud), 0);
    QCOMPARE(HX_SetAudioFileVolume(audio.h, volume), 0);
    int read = -1;
    QCOMPARE(HX_GetAudioFileVolume(audio.h, read), 0);
    QCOMPARE(read, stored);
    QCOMPARE(HX_StartAudioFile(audio.h), 0);
    QTRY_VERIFY(audio.recorder.audioBlocks > 5);
    // The peak is cleared once blocks are flowing and then gathered over at least six more, so it
    // reflects the steady level and not the start.
    audio.recorder.resetPeak();
    const int blocks = audio.recorder.audioBlocks;
    QTRY_VERIFY(audio.recorder.audioBlocks > blocks + 5);
    const int peak = audio.recorder.peak;
    QVERIFY2(peak >= minPeak && peak <= maxPeak, qPrintable(QString::number(peak)));
}

void TestAudioFile::seekAndTimes()
{
    AudioFile audio;
    float seconds = -1;
    // The length is unknown before the init, so the call is refused.
    QCOMPARE(HX_GetTotalTime(audio.h, seconds), -1);
    QCOMPARE(HX_InitAudioFile(audio.h, path("tone.m4a").toUtf8().constData(), true), 0);
    QCOMPARE(HX_GetTotalTime(audio.h, seconds), 0);
    // The tolerance leaves room for the padding that encoding adds.
    QVERIFY2(qAbs(seconds - 30.f) < 0.2f, qPrintable(QString::number(seconds)));
    QCOMPARE(HX_StartAudioFile(audio.h), 0);
    QTRY_VERIFY(audio.recorder.audioBlocks > 3);
    QCOMPARE(HX_SeekTime(audio.h, 10.f), 0);
    // Playing alone couldn't reach 10 s within the macro's default wait of 5 s, so this position
    // proves the seek. The upper limit catches a jump that goes too far.
    QTRY_VERIFY(HX_GetCurTime(audio.h, seconds) == 0 && seconds >= 10.f && seconds < 11.f);
    const int blocks = audio.recorder.audioBlocks;
    // Eleven more blocks are about a quarter of a second (11 * 1024 / 44100 = 0.26 s), enough to
    // show that playing continues from the new position and doesn't fall back to the old one.
    QTRY_VERIFY(audio.recorder.audioBlocks > blocks + 10);
    QVERIFY(HX_GetCurTime(audio.h, seconds) == 0 && seconds >= 10.f && seconds < 12.f);
    // Outside the file: no crash, playing goes on or ends.
    QCOMPARE(HX_SeekTime(audio.h, -5.f), 0);
    QCOMPARE(HX_SeekTime(audio.h, 1e6f), 0);
    // NaN compares false with every number, so ordinary range checks may let it through; the call
    // must still return 0.
    QCOMPARE(HX_SeekTime(audio.h, std::numeric_limits<float>::quiet_NaN()), 0);
    // The stop still succeeds after the odd seeks, so the handle has stayed usable.
    QCOMPARE(HX_StopAudioFile(audio.h), 0);
}

void TestAudioFile::refusesBadHandles()
{
    float seconds = 0;
    int volume = 0;
    QCOMPARE(HX_SetCALLBACK_AUDIOFILE(nullptr, nullptr, nullptr), -1);
    QCOMPARE(HX_InitAudioFile(nullptr, "x", true), -1);
    QCOMPARE(HX_StartAudioFile(nullptr), -1);
    QCOMPARE(HX_PauseAudioFile(nullptr), -1);
    QCOMPARE(HX_SeekTime(nullptr, 1), -1);
    QCOMPARE(HX_GetCurTime(nullptr, seconds), -1);
    QCOMPARE(HX_GetAudioFileVolume(nullptr, volume), -1);
    HX_ReleaseAudioFile(nullptr);
    // The same refusals hold for a real handle that was never initialised, the stop included.
    AudioFile audio;
    QCOMPARE(HX_StartAudioFile(audio.h), -1);
    QCOMPARE(HX_PauseAudioFile(audio.h), -1);
    QCOMPARE(HX_StopAudioFile(audio.h), -1);
    QCOMPARE(HX_InitAudioFile(audio.h, nullptr, true), -1);
}

QTEST_GUILESS_MAIN(TestAudioFile)
#include "tst_mediasdk_audiofile.moc"
