// The file player (LocalPlayer family) on files that ffmpeg makes for the
// test, with SDL's dummy audio driver, and once without a device.
#include "cplayerbase.h"
#include "hxplayertestutils.h"
#include "hxtestffmpeg.h"
#include "hxtestutils.h"
#include "mediasdk.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Owns a file player for one test; stops and releases it in any case.
struct Player
{
    // Created before the constructor body runs, which hands the SDK the recorder's address. The
    // object must therefore stay where it is while the player lives.
    HX_HANDLE h = HX_CreateLocalPlayer();
    HxMediaRecorder recorder;

    Player() { HX_SetLocalPlayerCallBack(h, &HxMediaRecorder::video, &HxMediaRecorder::audio, &recorder); }
    ~Player()
    {
        // The destructor body runs before the recorder member is destroyed, so playback has ended
        // by the time its memory goes. Stopping a player that never started returns 0, so a test
        // may leave at any point.
        HX_StopLocalPlayer(h);
        HX_UnInitLocalPlayer(h);
        HX_ReleaseLocalPlayer(h);
    }
    float progress() const
    {
        // The value stays at -1 if the call fails, which no lower bound in the tests accepts as a
        // position.
        float seconds = -1;
        HX_GetPlayProgress(h, seconds);
        return seconds;
    }
};

// Every picture's MD5 and every PCM value, in the order they came.
struct Keeper
{
    // Pictures and sound may arrive on different threads, so both callbacks take this lock to
    // append. The test reads the vectors without it, after the player is stopped and released.
    std::mutex lock;
    QVector<QByteArray> pictures;
    QVector<int16_t> pcm;

    static int video(HX_HANDLE, const char *frame, int width, int height, long long, void *user)
    {
        auto *self = static_cast<Keeper *>(user);
        // Hashes the frame in place, without a copy, and before the lock is taken, so that the
        // sound callback is not held up. Keeping 16 bytes per picture instead of 28800 also spares
        // memory over 1500 pictures.
        const QByteArray sum = QCryptographicHash::hash(
            QByteArray::fromRawData(frame, width * height * 3 / 2), QCryptographicHash::Md5);
        std::lock_guard<std::mutex> guard(self->lock);
        self->pictures.append(sum);
        return 0;
    }
    static int audio(HX_HANDLE, const short *pcm, int count, long long, void *user)
    {
        auto *self = static_cast<Keeper *>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        // The old size is the write position. The count covers the values of both channels
        // together, not sample pairs, so it needs no doubling.
        const int at = self->pcm.size();
        self->pcm.resize(at + count);
        std::memcpy(self->pcm.data() + at, pcm, count * sizeof(int16_t));
        return 0;
    }
};

// ffmpeg's own decode of `file` into the given raw format, whole.
QByteArray ffmpegDecode(const QString &file, const QStringList &output)
{
    QProcess ffmpeg;
    // The decoded data goes to standard output, which the final "-" stands for. Only errors are
    // logged, and they go to the separate error channel.
    ffmpeg.start(HxTestFfmpeg::ffmpegProgram(),
                 QStringList {"-v", "error", "-nostdin", "-threads", "1", "-i", file} + output
                     + QStringList {"-"});
    // A timeout or failed run gives an empty array, which the caller notices by checking the size.
    // The output is collected by QProcess while it waits, so a large one does not block ffmpeg.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return ffmpeg.readAllStandardOutput();
}

} // namespace

class TestFilePlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs before each test and each data row. Events are counted from zero, so a later player
    // that happens to get the same handle value does not inherit them.
    void init() { HxEventLog::instance().clear(); }

    void open_data();
    void open();
    void playsPicturesAndSound_data();
    void playsPicturesAndSound();
    void endOfFileOnce_data();
    void endOfFileOnce();
    void pauseAndResume();
    void picturesWithoutSound();
    void seek();
    void seekWhilePausedShowsOneFrame();
    void seekBounds();
    void seekAfterTheEnd();
    void speedChangesPace();
    void volume_data();
    void volume();
    void stopAndStartAgain();
    void freeRunningPlaysAllAsDecodedUnpaced();
    void refusesBadHandles();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Holds the media files made once in initTestCase and used by all the tests; the directory
    // goes with the test object.
    QTemporaryDir m_dir;
};

// Makes all the input files once. A failed check in this function makes Qt Test skip the remaining
// tests, so they need not check that the files exist.
void TestFilePlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    HX_InitSDK();
    HxEventLog::instance().install();

    HxTestMediaOptions long60;
    long60.seconds = 60;
    long60.videoSize = QSize(160, 120);
    QString error;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("long.mp4"), long60, &error), qPrintable(error));
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("long.flv"), long60, &error), qPrintable(error));

    // B-frames: the decoder holds frames back until the end of the input.
    HxTestMediaOptions shortClip;
    shortClip.seconds = 2;
    shortClip.videoSize = QSize(160, 120);
    shortClip.extraOutputArguments = QStringList {"-bf", "2"};
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("short.mp4"), shortClip, &error), qPrintable(error));

    HxTestMediaOptions odd = shortClip;
    // Both sides are even, but half of them, 81 and 61, are not. This tries the chroma sizes as
    // well as the conversion to 4:2:0.
    odd.videoSize = QSize(162, 122);
    odd.extraOutputArguments = QStringList {"-pix_fmt", "yuv444p"};
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("yuv444.mp4"), odd, &error), qPrintable(error));

    HxTestMediaOptions audioOnly = shortClip;
    audioOnly.video = false;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("audio.m4a"), audioOnly, &error), qPrintable(error));
    HxTestMediaOptions videoOnly = shortClip;
    videoOnly.audio = false;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("video.mp4"), videoOnly, &error), qPrintable(error));

    HxTestMediaOptions silent = long60;
    silent.seconds = 10;
    silent.audio = false;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("silent.mp4"), silent, &error), qPrintable(error));

    HxTestMediaOptions tenSeconds = long60;
    tenSeconds.seconds = 10;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path("ten.flv"), tenSeconds, &error), qPrintable(error));
    const QByteArray flv = hxtest::readFile(path("ten.flv"));
    // An FLV can be read from the front, so its first third still opens and plays until the data
    // runs out.
    QVERIFY(hxtest::writeFile(path("truncated.flv"), flv.left(flv.size() / 3)));
    // Garbage over a stretch in the middle: the demuxer and the decoders
    // meet broken packets.
    QByteArray corrupt = flv;
    const QByteArray garbage = hxtest::patternData(corrupt.size() / 10);
    // The replacement is as long as what it covers, so the file size and the place of all later
    // bytes stay the same. The beginning is intact, so the file opens.
    corrupt.replace(corrupt.size() / 3, garbage.size(), garbage);
    QVERIFY(hxtest::writeFile(path("corrupt.flv"), corrupt));
    const QByteArray mp4 = hxtest::readFile(path("long.mp4"));
    // The cut takes the index at the end of the MP4, without which it cannot be opened at all,
    // unlike the shortened FLV.
    QVERIFY(hxtest::writeFile(path("truncated.mp4"), mp4.left(mp4.size() / 2)));
    QVERIFY(hxtest::writeFile(path("notmedia.mp4"), hxtest::patternData(200000)));
}

void TestFilePlayer::cleanupTestCase()
{
    HX_UnInitSDK();
}

void TestFilePlayer::open_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("result");
    QTest::addColumn<float>("seconds");
    QTest::newRow("mp4") << "long.mp4" << 0 << 60.f;
    QTest::newRow("flv") << "long.flv" << 0 << 60.f;
    // The duration is the one written in the file's header, 10 s, although only a third of the
    // data is there.
    QTest::newRow("truncated flv") << "truncated.flv" << 0 << 10.f;
    // Audio lessons are played by the audio file player.
    QTest::newRow("audio only") << "audio.m4a" << -1 << 0.f;
    QTest::newRow("video only") << "video.mp4" << 0 << 2.f;
    QTest::newRow("truncated mp4 (no index)") << "truncated.mp4" << -1 << 0.f;
    QTest::newRow("not media") << "notmedia.mp4" << -1 << 0.f;
    QTest::newRow("missing") << "missing.mp4" << -1 << 0.f;
}

void TestFilePlayer::open()
{
    QFETCH(QString, file);
    QFETCH(int, result);
    QFETCH(float, seconds);
    Player player;
    QCOMPARE(HX_InitLocalPlayer(player.h, path(file).toUtf8().constData()), result);
    // Starts at a value that matches no row, so the comparison proves the call wrote the result.
    // After a failed init the call still succeeds and gives 0.
    float total = -1;
    QCOMPARE(HX_GetPlayFileTotalTime(player.h, total), 0);
    QCOMPARE(total, seconds);
    // Without an open file there is nothing to start, and the call has to say so instead of
    // running an empty player.
    if (result != 0)
        QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), -1);
}

void TestFilePlayer::playsPicturesAndSound_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("mp4") << "long.mp4" << QSize(160, 120);
    QTest::newRow("flv") << "long.flv" << QSize(160, 120);
    // 4:4:4 is converted, never copied as if it were 4:2:0.
    QTest::newRow("yuv444, odd size") << "yuv444.mp4" << QSize(162, 122);
}

void TestFilePlayer::playsPicturesAndSound()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    Player player;
    // Set before the start, because frames may arrive as soon as the player runs.
    player.recorder.expectWidth = size.width();
    player.recorder.expectHeight = size.height();
    QCOMPARE(HX_InitLocalPlayer(player.h, path(file).toUtf8().constData()), 0);
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    QTRY_VERIFY_WITH_TIMEOUT(player.recorder.videoFrames >= 12, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(player.recorder.audioBlocks >= 20, 5000);
    QVERIFY(!player.recorder.badFrame);
    // 1024 samples for each of two channels, so at 44100 Hz one block lasts about 23 ms.
    QCOMPARE(player.recorder.lastAudioCount.load(), 2048);
    QVERIFY(player.recorder.peak > 1000); // the tone, not silence
    // Video is paced by the audio clock: about 25 pictures a second.
    const int before = player.recorder.videoFrames;
    const float progressBefore = player.progress();
    QTest::qWait(1000);
    const int pictures = player.recorder.videoFrames - before;
    // Counts over one second around the nominal 25. The margin absorbs timer and scheduling jitter
    // but would still expose unpaced or doubled output.
    QVERIFY2(pictures >= 18 && pictures <= 32, qPrintable(QString::number(pictures)));
    const float advanced = player.progress() - progressBefore;
    QVERIFY2(advanced > 0.7f && advanced < 1.3f, qPrintable(QString::number(advanced)));
}

void TestFilePlayer::endOfFileOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("pictures"); // -1: not checked
    // Every picture of the file, also those the decoder held back.
    QTest::newRow("b-frames") << "short.mp4" << 50;
    QTest::newRow("yuv444") << "yuv444.mp4" << 50;
    // How many pictures survive the damage is not fixed, so this row and the next require only
    // that the end is reported.
    QTest::newRow("truncated") << "truncated.flv" << -1;
    QTest::newRow("corrupt in the middle") << "corrupt.flv" << -1;
}

void TestFilePlayer::endOfFileOnce()
{
    QFETCH(QString, file);
    QFETCH(int, pictures);
    Player player;
    QCOMPARE(HX_InitLocalPlayer(player.h, path(file).toUtf8().constData()), 0);
    // Step 5 plays at double speed, which shortens the wait: the ten-second files need about 5 s
    // of the 15 s allowed.
    HX_SetLocalPlayerSpeed(player.h, 5);
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    QTRY_COMPARE_WITH_TIMEOUT(HxEventLog::instance().count(player.h, OBJ_TYPE_PLAYER, 12), 1, 15000);
    if (pictures >= 0)
        QCOMPARE(player.recorder.videoFrames.load(), pictures);
    // Silence goes on until stop, and the end comes once.
    const int blocks = player.recorder.audioBlocks;
    // Waits for further blocks after the end, which gives a repeated event time to show up before
    // the count is checked again.
    QTRY_VERIFY(player.recorder.audioBlocks > blocks + 5);
    QCOMPARE(HxEventLog::instance().count(player.h, OBJ_TYPE_PLAYER, 12), 1);
}

void TestFilePlayer::pauseAndResume()
{
    Player player;
    QCOMPARE(HX_InitLocalPlayer(player.h, path("long.mp4").toUtf8().constData()), 0);
    // Resume is valid only for a paused player. Before the start, and a second time further down,
    // it must return -1, as must a second pause.
    QCOMPARE(HX_ResumeLocalPlayer(player.h), -1);
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    QTRY_VERIFY(player.recorder.audioBlocks > 5);
    QCOMPARE(HX_PauseLocalPlayer(player.h), 0);
    QCOMPARE(HX_PauseLocalPlayer(player.h), -1);
    QTest::qWait(100); // what was decoded before the pause lands first
    const int blocks = player.recorder.audioBlocks;
    const int pictures = player.recorder.videoFrames;
    const float position = player.progress();
    QTest::qWait(400);
    QCOMPARE(player.recorder.audioBlocks.load(), blocks);
    // One picture may still come through that was already waiting for its display time, so the
    // count need not stand quite still.
    QVERIFY(player.recorder.videoFrames - pictures <= 1);
    QVERIFY(qAbs(player.progress() - position) < 0.1f);
    QCOMPARE(HX_ResumeLocalPlayer(player.h), 0);
    QCOMPARE(HX_ResumeLocalPlayer(player.h), -1);
    // Compared with the counts taken during the pause: both streams must move on, since sound
    // alone would leave the picture frozen.
    QTRY_VERIFY(player.recorder.audioBlocks > blocks + 5);
    QTRY_VERIFY(player.recorder.videoFrames > pictures + 3);
}

// A video without a sound track plays by the wall clock: the pictures at
// their own pace, the progress moving, pause, speed, seek and the end as
// with sound; no sound reaches the callback.
void TestFilePlayer::picturesWithoutSound()
{
    Player player;
    QCOMPARE(HX_InitLocalPlayer(player.h, path("silent.mp4").toUtf8().constData()), 0);
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    QTRY_VERIFY_WITH_TIMEOUT(player.recorder.videoFrames >= 5, 5000);
    // Measures over a span of time. The rate is divided by the time that really passed, as qWait
    // can overrun, while the progress is handed back as plain media seconds.
    const auto pace = [&](int ms, double *advanced) {
        const int before = player.recorder.videoFrames;
        const float progressBefore = player.progress();
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(ms);
        *advanced = player.progress() - progressBefore;
        return (player.recorder.videoFrames - before) * 1000.0 / timer.elapsed();
    };
    double advanced = 0;
    double perSecond = pace(1000, &advanced);
    QVERIFY2(perSecond > 20 && perSecond < 30, qPrintable(QString::number(perSecond)));
    QVERIFY2(advanced > 0.7 && advanced < 1.3, qPrintable(QString::number(advanced)));
    QCOMPARE(player.recorder.audioBlocks.load(), 0);

    QCOMPARE(HX_PauseLocalPlayer(player.h), 0);
    QTest::qWait(100); // what was decoded before the pause lands first
    perSecond = pace(400, &advanced);
    // One late picture in 400 ms is a rate of 2.5 and passes; two would be 5 and fail.
    QVERIFY2(perSecond < 3, qPrintable(QString::number(perSecond)));
    QCOMPARE(HX_ResumeLocalPlayer(player.h), 0);
    // Resumed at the paused picture's pace, not racing to catch up.
    perSecond = pace(1000, &advanced);
    // If the clock had run on through the pause of about half a second, some 12 overdue pictures
    // would come on top of the 25 and break the upper bound.
    QVERIFY2(perSecond > 20 && perSecond < 30, qPrintable(QString::number(perSecond)));

    HX_SetLocalPlayerSpeed(player.h, 5);
    QTest::qWait(100); // pictures already paced at the old speed pass first
    perSecond = pace(1000, &advanced);
    // Step 5 doubles the pace: around 50 pictures and 2 media seconds in each second.
    QVERIFY2(perSecond > 40 && perSecond < 60, qPrintable(QString::number(perSecond)));
    QVERIFY2(advanced > 1.5 && advanced < 2.5, qPrintable(QString::number(advanced)));

    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, 3.f), 0);
    QTRY_COMPARE(HxEventLog::instance().count(player.h, OBJ_TYPE_PLAYER, 10), 1);
    QTRY_VERIFY(player.progress() >= 3.f && player.progress() < 5.f);
    // About 7 s of the file remain, which take some 3.5 s at double speed.
    QTRY_COMPARE_WITH_TIMEOUT(HxEventLog::instance().count(player.h, OBJ_TYPE_PLAYER, 12), 1, 10000);
    // The progress must stay near the end of the ten-second file and not fall back to 0 when
    // playback finishes.
    QVERIFY2(player.progress() > 9.f, qPrintable(QString::number(player.progress())));
    QCOMPARE(player.recorder.audioBlocks.load(), 0);
}

void TestFilePlayer::seek()
{
    Player player;
    QCOMPARE(HX_InitLocalPlayer(player.h, path("long.mp4").toUtf8().constData()), 0);
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    QTRY_VERIFY(player.recorder.videoFrames > 3);
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, 30.7f), 0);
    // Checked right after the call, with no wait: the progress must give the target at once,
    // before the seek has been carried out on the file. Otherwise a position display would jump
    // back for a moment.
    QVERIFY(player.progress() >= 30.7f);
    // Event 10 is awaited after each seek, and its count grows by one for each. The calls are
    // spaced by this wait, so two seeks are not merged here.
    QTRY_COMPARE(HxEventLog::instance().count(player.h, OBJ_TYPE_PLAYER, 10), 1);
    const int pictures = player.recorder.videoFrames;
    QTRY_VERIFY(player.recorder.videoFrames > pictures + 10);
    const float progress = player.progress();
    // Nothing before the target may count as played, even if decoding has to begin at an earlier
    // key frame. The upper bound allows for the time the pictures above took.
    QVERIFY2(progress >= 30.7f && progress < 33.f, qPrintable(QString::number(progress)));

    // Backwards.
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, 5.f), 0);
    QTRY_COMPARE(HxEventLog::instance().count(player.h, OBJ_TYPE_PLAYER, 10), 2);
    // The position has to come down from above 30 s, and the lower bound after it ensures that it
    // did not overshoot the target.
    QTRY_VERIFY(player.progress() < 7.f);
    QVERIFY(player.progress() >= 5.f);
}

void TestFilePlayer::seekWhilePausedShowsOneFrame()
{
    Player player;
    QCOMPARE(HX_InitLocalPlayer(player.h, path("long.mp4").toUtf8().constData()), 0);
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    QTRY_VERIFY(player.recorder.videoFrames > 3);
    QCOMPARE(HX_PauseLocalPlayer(player.h), 0);
    QTest::qWait(100); // what was decoded before the pause lands first
    const int pictures = player.recorder.videoFrames;
    const int blocks = player.recorder.audioBlocks;
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, 20.f), 0);
    // Exactly one picture is wanted: none would leave the old scene on screen, more would mean
    // that the player runs on although paused.
    QTRY_COMPARE(player.recorder.videoFrames.load(), pictures + 1);
    QTest::qWait(300);
    // The count is taken again after 300 ms, in which a running player would have shown about
    // seven more pictures.
    QCOMPARE(player.recorder.videoFrames.load(), pictures + 1);
    QCOMPARE(player.recorder.audioBlocks.load(), blocks);
}

void TestFilePlayer::seekBounds()
{
    Player player;
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, 1.f), -1); // nothing open: duration 0
    // With a duration of 0 the valid range shrinks to the single value 0, which is accepted.
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, 0.f), 0);
    QCOMPARE(HX_InitLocalPlayer(player.h, path("long.mp4").toUtf8().constData()), 0);
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, -0.5f), -1);
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, 60.5f), -1);
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, 1e30f), -1);
    // Every ordered comparison with NaN is false, so a check that only looks for values below 0 or
    // above the duration would let it through. The range has to be tested as a condition that must
    // hold.
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, std::numeric_limits<float>::quiet_NaN()), -1);
    // The duration itself still belongs to the range, while 60.5 does not. The seek is also
    // accepted before the player is started.
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, 60.f), 0);
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    // Near the end: the end is played.
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, 59.f), 0);
    QTRY_COMPARE_WITH_TIMEOUT(HxEventLog::instance().count(player.h, OBJ_TYPE_PLAYER, 12), 1, 10000);
}

void TestFilePlayer::seekAfterTheEnd()
{
    Player player;
    QCOMPARE(HX_InitLocalPlayer(player.h, path("short.mp4").toUtf8().constData()), 0);
    HX_SetLocalPlayerSpeed(player.h, 5);
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    QTRY_COMPARE_WITH_TIMEOUT(HxEventLog::instance().count(player.h, OBJ_TYPE_PLAYER, 12), 1, 10000);
    const int pictures = player.recorder.videoFrames;
    // The player has played out but was not stopped, so a seek must bring it back to life without
    // a new start.
    QCOMPARE(HX_LocalPlayerSeekPlayTime(player.h, 1.f), 0);
    QTRY_COMPARE(HxEventLog::instance().count(player.h, OBJ_TYPE_PLAYER, 10), 1);
    // The end is reported once per run through it, so reaching it again after the seek makes the
    // count 2.
    QTRY_COMPARE_WITH_TIMEOUT(HxEventLog::instance().count(player.h, OBJ_TYPE_PLAYER, 12), 2, 10000);
    // From 1 s to the end of the two-second clip there are about 25 pictures; 20 leaves a margin
    // at the target position.
    QVERIFY(player.recorder.videoFrames >= pictures + 20);
}

void TestFilePlayer::speedChangesPace()
{
    Player player;
    QCOMPARE(HX_InitLocalPlayer(player.h, path("long.flv").toUtf8().constData()), 0);
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    QTRY_VERIFY(player.progress() > 0.3f);
    // The media seconds played per second, and the pictures shown per
    // second: the file has 25 a second, and the pictures follow the sound.
    struct Pace
    {
        float media;
        float pictures;
    };
    auto pace = [&player] {
        const float from = player.progress();
        const int picturesBefore = player.recorder.videoFrames;
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(1200);
        // Both rates are divided by the measured time, not by the 1200 ms asked for, so a slow
        // machine does not look like a fast player.
        const float seconds = timer.elapsed() / 1000.f;
        return Pace {(player.progress() - from) / seconds,
                     (player.recorder.videoFrames - picturesBefore) / seconds};
    };
    // Returns an empty string when the pace fits and the measured numbers when not. QVERIFY2
    // inside the lambda would leave only the lambda, so the check is made by the caller.
    auto expectPace = [](const Pace &measured, float speed) {
        const QString text
            = QString("%1 media s/s, %2 pictures/s").arg(measured.media).arg(measured.pictures);
        // A fixed part for jitter plus a tenth of the speed: at 2.0 the slack is 0.3, so 1.7 to
        // 2.3 passes, with 37.5 to 62.5 pictures.
        const float slack = 0.1f + 0.1f * speed;
        return measured.media > speed - slack && measured.media < speed + slack
                && measured.pictures > 25 * speed * 0.75f && measured.pictures < 25 * speed * 1.25f
            ? QString()
            : text;
    };
    // The argument is a step, not a factor. The checks here pin 1, 3 and 5 to speeds of 1.0, 1.5
    // and 2.0.
    HX_SetLocalPlayerSpeed(player.h, 5);
    QTest::qWait(200); // pictures already paced at the old speed pass first
    QString wrong = expectPace(pace(), 2.0f);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Out of range: ignored.
    HX_SetLocalPlayerSpeed(player.h, 6);
    HX_SetLocalPlayerSpeed(player.h, 0);
    // The pace must still be 2.0. Clamping would go unnoticed for 6, but the 0 after it would
    // bring the speed down to the lowest step.
    wrong = expectPace(pace(), 2.0f);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    HX_SetLocalPlayerSpeed(player.h, 3);
    QTest::qWait(200); // pictures already paced at the old speed pass first
    wrong = expectPace(pace(), 1.5f);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    HX_SetLocalPlayerSpeed(player.h, 1);
    QTest::qWait(200); // pictures already paced at the old speed pass first
    wrong = expectPace(pace(), 1.0f);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Changing the speed must not mute the sound or lose it in the conversion.
    QVERIFY(player.recorder.peak > 1000);
}

void TestFilePlayer::volume_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("mute");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("minPeak");
    QTest::addColumn<int>("maxPeak");
    // The test tone peaks at about 3000.
    QTest::newRow("100") << 100 << false << 100 << 2500 << 3500;
    // -6.9 dB is a factor of about 0.45, which takes the peak of 3000 to roughly 1350, inside the
    // bounds. A linear scale would give 2700 and fail.
    QTest::newRow("90: -6.9 dB") << 90 << false << 90 << 1100 << 1600;
    QTest::newRow("0: silence") << 0 << false << 0 << 0 << 0;
    // Muting affects the device output only. The callback gets the sound at full level even though
    // the stored volume is 0.
    QTest::newRow("muted: unscaled to the callback") << 0 << true << 0 << 2500 << 3500;
    QTest::newRow("above 100: clamped") << 150 << false << 100 << 2500 << 3500;
    QTest::newRow("below 0: clamped") << -20 << false << 0 << 0 << 0;
}

void TestFilePlayer::volume()
{
    QFETCH(int, volume);
    QFETCH(bool, mute);
    QFETCH(int, stored);
    QFETCH(int, minPeak);
    QFETCH(int, maxPeak);
    Player player;
    QCOMPARE(HX_InitLocalPlayer(player.h, path("long.mp4").toUtf8().constData()), 0);
    // Set before the start and read back at once: the volume does not depend on a running player,
    // and the stored value is the clamped one.
    QCOMPARE(HX_LocalPlayerSetAudioVolume(player.h, volume), 0);
    int read = -1;
    QCOMPARE(HX_LocalPlayerGetAudioVolume(player.h, read), 0);
    QCOMPARE(read, stored);
    QCOMPARE(HX_StartLocalPlayer(player.h, mute, nullptr), 0);
    QTRY_VERIFY(player.progress() > 0.3f);
    // The peak is taken afresh once playback is under way, and ten more blocks are awaited, so
    // that it comes from steady sound and not from the quiet start.
    player.recorder.resetPeak();
    const int blocks = player.recorder.audioBlocks;
    QTRY_VERIFY(player.recorder.audioBlocks > blocks + 10);
    const int peak = player.recorder.peak;
    QVERIFY2(peak >= minPeak && peak <= maxPeak, qPrintable(QString::number(peak)));
}

void TestFilePlayer::stopAndStartAgain()
{
    Player player;
    QCOMPARE(HX_InitLocalPlayer(player.h, path("long.mp4").toUtf8().constData()), 0);
    HX_SetLocalPlayerSpeed(player.h, 3);
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    QTRY_VERIFY(player.recorder.videoFrames > 5);
    QCOMPARE(HX_StopLocalPlayer(player.h), 0);
    // Read right after stop returned. Callbacks must have ended by then, since a caller may free
    // its buffers next; the comparison 100 ms later would reveal a late one.
    const int pictures = player.recorder.videoFrames;
    const int blocks = player.recorder.audioBlocks;
    QTest::qWait(100);
    QCOMPARE(player.recorder.videoFrames.load(), pictures); // nothing after stop
    QCOMPARE(player.recorder.audioBlocks.load(), blocks);
    // Stop leaves the file open, so no new init is needed. The recorder's counts carry on from the
    // first run, hence the comparison with the old number.
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    QTRY_VERIFY(player.recorder.videoFrames > pictures + 5);
    // The speed survives the restart, and is applied once, not twice.
    const float from = player.progress();
    QTest::qWait(1000);
    const float pace = player.progress() - from;
    // Step 3 is 1.5. A speed lost in the restart would give 1.0 and one applied twice 2.25, both
    // outside these bounds.
    QVERIFY2(pace > 1.2f && pace < 1.8f, qPrintable(QString::number(pace)));
    // Start while started restarts.
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), 0);
    QCOMPARE(HX_UnInitLocalPlayer(player.h), 0); // stops first
    // Uninit closes the file, so from here on the player refuses to start until it is initialised
    // again.
    QCOMPARE(HX_StartLocalPlayer(player.h, false, nullptr), -1);
}

// Without a device nothing paces the player: the benchmarks measure the
// whole play path this way, so it must still deliver every picture and all
// the sound, unchanged and in order, and tell the end.
void TestFilePlayer::freeRunningPlaysAllAsDecodedUnpaced()
{
    // FLV: its sound starts at 0. An MP4's first packet (the encoder's
    // priming, before 0) is left out as before the start position, so its
    // first frames decode otherwise than in ffmpeg.
    const QString file = path("long.flv");
    // The passthrough mode keeps ffmpeg from repeating or dropping frames to hold a constant rate,
    // so the pictures match the decoded ones one to one.
    const QByteArray pictures
        = ffmpegDecode(file, {"-an", "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "yuv420p"});
    const QByteArray sound
        = ffmpegDecode(file, {"-vn", "-f", "s16le", "-acodec", "pcm_s16le", "-ar", "44100", "-ac", "2"});
    const int pictureBytes = 160 * 120 * 3 / 2;
    // 60 s at 25 pictures a second, each 28800 bytes. This also catches a failed ffmpeg run, which
    // gives an empty array.
    QCOMPARE(pictures.size(), 1500 * pictureBytes);
    // Four bytes make one stereo sample. The bound is a second short of 60, as the sound need not
    // end exactly with the pictures.
    QVERIFY(sound.size() > 59 * 44100 * 4);

    Keeper keeper;
    HX_HANDLE h = HX_CreateLocalPlayer();
    HX_SetLocalPlayerCallBack(h, &Keeper::video, &Keeper::audio, &keeper);
    QCOMPARE(HX_InitLocalPlayer(h, file.toUtf8().constData()), 0);
    // There is no API call for this in the test, so the object behind the handle is used. It has
    // to be set after init and before the start, so that the run is free from its first frame.
    HandleObject<CPlayerBase>(h)->SetFreeRunning(true);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(HX_StartLocalPlayer(h, false, nullptr), 0);
    // The file lasts twice as long as this timeout, so a paced player could not reach the end in
    // time.
    QTRY_COMPARE_WITH_TIMEOUT(HxEventLog::instance().count(h, OBJ_TYPE_PLAYER, 12), 1, 30000);
    // A paced run would take the file's 60 s.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    // The player is stopped and released before the results are read, so no callback can append to
    // the vectors meanwhile.
    HX_StopLocalPlayer(h);
    HX_UnInitLocalPlayer(h);
    HX_ReleaseLocalPlayer(h);

    QCOMPARE(keeper.pictures.size(), 1500);
    for (int i = 0; i < keeper.pictures.size(); ++i) {
        // Cuts the reference into pictures of fixed size and compares by position, so that a
        // dropped, repeated or swapped picture is reported with the index where the difference
        // begins.
        const QByteArray expected
            = QCryptographicHash::hash(pictures.mid(i * pictureBytes, pictureBytes), QCryptographicHash::Md5);
        QVERIFY2(keeper.pictures[i] == expected, qPrintable(QString("picture %1").arg(i)));
    }
    // The sound as ffmpeg decodes it; after it only the silence of a
    // player that has played out.
    const int values = sound.size() / 2;
    // The player may deliver more than the file holds but not less. This must be known before the
    // memcmp below, which reads the full length of the reference.
    QVERIFY2(keeper.pcm.size() >= values, qPrintable(QString("%1 < %2").arg(keeper.pcm.size()).arg(values)));
    QVERIFY(std::memcmp(keeper.pcm.constData(), sound.constData(), sound.size()) == 0);
    for (int i = values; i < keeper.pcm.size(); ++i)
        QVERIFY2(keeper.pcm[i] == 0, qPrintable(QString("value %1").arg(i)));
}

void TestFilePlayer::refusesBadHandles()
{
    float seconds = 0;
    int volume = 0;
    QCOMPARE(HX_InitLocalPlayer(nullptr, "x"), -1);
    QCOMPARE(HX_StartLocalPlayer(nullptr, false, nullptr), -1);
    QCOMPARE(HX_PauseLocalPlayer(nullptr), -1);
    QCOMPARE(HX_LocalPlayerSeekPlayTime(nullptr, 1), -1);
    QCOMPARE(HX_GetPlayProgress(nullptr, seconds), -1);
    QCOMPARE(HX_GetPlayFileTotalTime(nullptr, seconds), -1);
    QCOMPARE(HX_LocalPlayerGetAudioVolume(nullptr, volume), -1);
    // This call and the release have no result to check here; the point is that a null handle
    // passes through them without a crash.
    HX_SetLocalPlayerSpeed(nullptr, 2);
    HX_ReleaseLocalPlayer(nullptr);

    Player player;
    QCOMPARE(HX_InitLocalPlayer(player.h, nullptr), -1);
    // Stop and uninit succeed on a player that never got that far, which lets the cleanup in
    // Player call them in any state.
    QCOMPARE(HX_StopLocalPlayer(player.h), 0); // never started
    QCOMPARE(HX_UnInitLocalPlayer(player.h), 0);
    // A live player's handle is not a file player's.
    HX_HANDLE live = HX_CreatePullEx();
    QCOMPARE(HX_PauseLocalPlayer(live), -1);
    QCOMPARE(HX_LocalPlayerSeekPlayTime(live, 0), -1);
    QCOMPARE(HX_StartLocalPlayer(live, false, nullptr), -1);
    HX_ReleasePullEx(live);
}

QTEST_GUILESS_MAIN(TestFilePlayer)
#include "tst_mediasdk_fileplayer.moc"
