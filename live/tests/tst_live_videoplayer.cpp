// The video player over the media SDK's file player, on files that ffmpeg
// makes: pictures on a surface, PCM to the sinks, and the controls.
#include <hxlivetestsinks.h>
#include "hxlivetestsurface.h"
#include <hxtestlogcapture.h>

#include <hxmemorysource.h>
#include <hxvideoplayer.h>

#include <mediasdk.h>

#include <hxtestffmpeg.h>

#include <QProcess>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Plays real files that ffmpeg generates and checks what the player hands to its surface and
// sinks, and what it reports through signals and the log. initTestCase() makes the three files
// once for the whole run; init() gives each test its own player, surface and sink, and cleanup()
// takes them down and empties the log. Most tests go through start(), which waits for the first
// pictures before the real checks begin. Counts of log lines stand in for what cannot be seen from
// outside, such as SDK handles made and deleted, so they rely on the log being empty when a test
// starts.
class tst_LiveVideoPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void playsPicturesAndSound();
    void pauseAndResume();
    void seek();
    void volumeScalesTheSound();
    void speed();
    void freezeUpdate();
    void endOfFile();
    void stopKeepsTheLastPicture();
    void memorySourceShowsThePictures();
    void frameBlockFollowsThePlayback();
    void sourceThatIsNotLocal_data();
    void sourceThatIsNotLocal();
    void autoPlayAndSourceChange();

private:
    // Runs ffmpeg to its end, keeping its standard output in *out; false, with
    // the reason in *error, when it failed.
    static bool runFfmpeg(const QStringList &arguments, QString *error, QByteArray *out = nullptr);
    // A started player on `file`, with the surface and the sink attached.
    void start(const QString &file);

    // Null until initTestCase() has found the SDK's file player, which is why cleanup() tests it
    // before use.
    std::unique_ptr<HxTestLogCapture> m_log;
    // Removes the directory and the generated files when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_longFile; // 10 s
    QString m_shortFile; // 2 s
    QString m_colourFile; // 4 s, left half red, right half blue
    // Is handed plain pointers to the surface and the sink below, so cleanup() has to destroy it
    // before them; leaving it to the members' own destruction would take them in the opposite
    // order.
    std::unique_ptr<HxVideoPlayer> m_player;
    std::unique_ptr<HxLiveTestSurface> m_surface;
    std::unique_ptr<HxLiveTestAudioSink> m_sink;
};

void tst_LiveVideoPlayer::initTestCase()
{
    // A null handle means there is no file player to test. Skipping in initTestCase() skips the
    // tests as well, not just this function.
    HX_HANDLE probe = HX_CreateLocalPlayer();
    if (!probe)
        QSKIP("needs the media SDK's file player (LocalPlayer)");
    HX_ReleaseLocalPlayer(probe);
    // Has to come before the first QSignalSpy, which can keep only arguments of types that the
    // meta-object system knows, such as the Status read back in playsPicturesAndSound().
    HxMediaPlayer::registerMetatypes();
    m_log = std::make_unique<HxTestLogCapture>();
    QVERIFY(m_dir.isValid());
    // One set of options serves two files: the size and the frame rate stay, and only the length
    // changes between the calls.
    HxTestMediaOptions options;
    options.videoSize = QSize(320, 240);
    options.frameRate = 25;
    QString error;
    options.seconds = 10;
    m_longFile = m_dir.filePath(QStringLiteral("long.mp4"));
    QVERIFY2(HxTestFfmpeg::makeMediaFile(m_longFile, options, &error), qPrintable(error));
    options.seconds = 2;
    // The space in the name makes the tests on this file run on a path that has to survive the
    // trip through a QUrl.
    m_shortFile = m_dir.filePath(QStringLiteral("short lesson.mp4"));
    QVERIFY2(HxTestFfmpeg::makeMediaFile(m_shortFile, options, &error), qPrintable(error));
    m_colourFile = m_dir.filePath(QStringLiteral("colours.mp4"));
    // Two plain 160x240 sources are stacked side by side into 320x240, so red fills x 0 to 159 and
    // blue x 160 to 319. The picture never changes, which lets memorySourceShowsThePictures()
    // compare whichever frame came last.
    QVERIFY2(
        runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("color=c=red:s=160x240:r=25:d=4[l];color=c=blue:s=160x240:r=25:d=4[r];"
                                  "[l][r]hstack[out0]"),
                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=1000:sample_rate=44100:duration=4"), QStringLiteral("-ac"),
                   QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                   QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                   QStringLiteral("aac"), QStringLiteral("-shortest"), m_colourFile},
                  &error),
        qPrintable(error));
}

bool tst_LiveVideoPlayer::runFfmpeg(const QStringList &arguments, QString *error, QByteArray *out)
{
    // When the process is still running after the wait, this object's destructor kills it on the
    // way out.
    QProcess ffmpeg;
    ffmpeg.start(HxTestFfmpeg::ffmpegProgram(),
                 QStringList {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
                     + arguments);
    // waitForFinished() is false both after 60 s and when the program could not be started, so a
    // missing ffmpeg ends here too. The exit code means something only after a normal exit, hence
    // the order of the checks.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0) {
        *error = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
        return false;
    }
    if (out)
        *out = ffmpeg.readAllStandardOutput();
    return true;
}

void tst_LiveVideoPlayer::init()
{
    // New objects for each test, and for each data row, keep a volume, a speed or autoPlay set by
    // one test from reaching the next.
    m_player = std::make_unique<HxVideoPlayer>();
    m_surface = std::make_unique<HxLiveTestSurface>();
    m_sink = std::make_unique<HxLiveTestAudioSink>();
    m_player->setSurface(m_surface.get());
    m_player->addSink(m_sink.get());
}

void tst_LiveVideoPlayer::cleanup()
{
    m_player.reset();
    m_surface.reset();
    m_sink.reset();
    // Cleared after the player has gone, so that lines logged while it shuts down are not counted
    // in the next test.
    if (m_log)
        m_log->clear();
}

void tst_LiveVideoPlayer::start(const QString &file)
{
    m_player->setSource(QUrl::fromLocalFile(file));
    m_player->play();
    // Checked without running the event loop: play() has to be active and Playing by the time it
    // returns.
    QVERIFY(m_player->isActive());
    QCOMPARE(m_player->status(), HxMediaPlayer::Playing);
    // At 25 pictures a second, five are 0.2 s of video; the 10 s leave room for a slow start.
    QTRY_VERIFY_WITH_TIMEOUT(m_surface->frames >= 5, 10000);
}

void tst_LiveVideoPlayer::playsPicturesAndSound()
{
    // The spies are made before start(), or they would miss the changes that play() emits at once.
    QSignalSpy status(m_player.get(), &HxMediaPlayer::statusChanged);
    QSignalSpy duration(m_player.get(), &HxMediaPlayer::durationChanged);
    start(m_longFile);
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).value<HxMediaPlayer::Status>(), HxMediaPlayer::Playing);
    QCOMPARE(duration.size(), 1);
    // QCOMPARE on doubles tolerates only rounding errors, so the reported length has to be 10 s
    // and not merely close to it.
    QCOMPARE(m_player->duration(), 10.0);
    QCOMPARE(m_log->count(QStringLiteral("Creating VideoPlayer Handle.")), 1);
    QCOMPARE(m_log->count(QStringLiteral("Create VideoPlayer: Done.")), 1);
    // The number at the end tells the cases apart: 2 for a start from stopped, 1 for play() on a
    // paused player, as in pauseAndResume().
    QCOMPARE(m_log->count(QStringLiteral("I Hx.VideoPlayer HxVideoPlayer::play() 2")), 1);
    QVERIFY(m_log->count(QStringLiteral("Hx.MediaObject MEDIASDK: ")) > 0);

    QCOMPARE(m_surface->starts, 1);
    QCOMPARE(m_surface->startedFormat.frameSize(), QSize(320, 240));
    QCOMPARE(m_surface->lastFormat, QVideoFrame::Format_YUV420P);
    // A full luma plane and two quarter planes with no padding: 76800 + 19200 + 19200 = 115200
    // bytes.
    QCOMPARE(m_surface->lastBytes.size(), 320 * 240 * 3 / 2);
    // Pictures have to reach the surface on the player's own thread, whichever thread decoded
    // them.
    QCOMPARE(m_surface->lastThread, m_player->thread());

    // The sound goes to the sinks: stereo blocks, stamped with the wall clock.
    QTRY_VERIFY(m_sink->blocks.size() >= 10);
    QCOMPARE(m_sink->lastSource, m_player.get());
    const auto block = m_sink->blocks.last();
    // One stereo sample pair of 16 bits each takes 4 bytes, so a block never ends in the middle of
    // a pair.
    QVERIFY(block.size > 0 && block.size % 4 == 0);
    QVERIFY(qAbs(block.pts - QDateTime::currentMSecsSinceEpoch()) < 2000);
    // At volume 50: quieter than the file (a tone at 1/8 of full scale), not
    // silent.
    QTRY_VERIFY(m_sink->peakSince(0) > 0);
    // An eighth of the 16-bit full scale of 32768 is 4096. No setVolume() came before, so this
    // measures the default volume.
    QVERIFY(m_sink->peakSince(0) < 4096);

    // The position follows the playback.
    QTRY_VERIFY_WITH_TIMEOUT(m_player->position() > 1.0, 5000);
    QCOMPARE(m_player->mixerChannel(), HxMediaSource::VideoPlayerChannel);
}

void tst_LiveVideoPlayer::pauseAndResume()
{
    start(m_longFile);
    m_player->pause();
    QCOMPARE(m_player->status(), HxMediaPlayer::Paused);
    QTest::qWait(300); // what was decoded before the pause lands first
    const double pausedAt = m_player->position();
    const int frames = m_surface->frames;
    QTest::qWait(700);
    // Unpaused, 700 ms would move the position by 0.7 s and bring about 17 pictures, so 0.05 s and
    // one late picture are well short of playing on.
    QVERIFY(qAbs(m_player->position() - pausedAt) < 0.05);
    QVERIFY(m_surface->frames <= frames + 1);

    // play() does not resume a paused player; pause() does.
    m_player->play();
    QCOMPARE(m_player->status(), HxMediaPlayer::Paused);
    QCOMPARE(m_log->count(QStringLiteral("HxVideoPlayer::play() 1")), 1);
    m_player->pause();
    QCOMPARE(m_player->status(), HxMediaPlayer::Playing);
    QTRY_VERIFY(m_player->position() > pausedAt + 0.3);
    QTRY_VERIFY(m_surface->frames > frames + 5);
}

void tst_LiveVideoPlayer::seek()
{
    // An inactive player has nothing to seek.
    m_player->seek(12.5);
    // The text "Seek" would also match "Seek Failed", so the call must leave neither line behind.
    QCOMPARE(m_log->count(QStringLiteral("Seek")), 0);

    start(m_longFile);
    m_player->seek(6.5);
    QCOMPARE(m_log->count(QStringLiteral("D Hx.VideoPlayer Seek: 6.5")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_player->position() >= 6.5, 3000);
    // The upper limit shows that playback went on from near 6.5 and did not jump towards the end
    // of the 10 s file.
    QVERIFY(m_player->position() < 8.5);

    // Beyond the end of the 10 s file, so the seek is refused and logged as failed.
    m_player->seek(30);
    QCOMPARE(m_log->count(QStringLiteral("Seek Failed: 30")), 1);
}

void tst_LiveVideoPlayer::volumeScalesTheSound()
{
    m_player->setVolume(37.9);
    start(m_longFile);
    m_player->setVolume(0);
    QCOMPARE(m_log->count(QStringLiteral("Set Volume: 0")), 1);
    QTest::qWait(300); // blocks made at the old volume pass first
    // Marks where the new volume counts from; peakSince() is asked only about blocks from this
    // index on.
    int from = m_sink->blocks.size();
    // More than ten new blocks must arrive first, otherwise a peak of 0 could simply mean that
    // nothing came. It also shows that volume 0 still delivers blocks.
    QTRY_VERIFY(m_sink->blocks.size() > from + 10);
    QCOMPARE(m_sink->peakSince(from), 0);

    m_player->setVolume(100);
    QTest::qWait(300); // blocks made at the old volume pass first
    from = m_sink->blocks.size();
    QTRY_VERIFY(m_sink->peakSince(from) > 1000);

    m_player->setVolume(37.9);
    // 37.9 is cut to 37, not rounded to 38. The count spans the whole test, so the same value set
    // before the start did not log this line.
    QCOMPARE(m_log->count(QStringLiteral("Set Volume: 37")), 1);
}

void tst_LiveVideoPlayer::speed()
{
    m_player->setSpeed(5); // not applied at start
    start(m_longFile);
    QCOMPARE(m_log->count(QStringLiteral("Set Speed")), 0);
    QTest::qWait(500); // the start settles before the pace is measured
    double before = m_player->position();
    QTest::qWait(1500);
    // Waiting 1.5 s at normal pace should move the position by about 1.5 s; the check below allows
    // 20 percent either way, 1.2 to 1.8.
    const double normal = m_player->position() - before;

    m_player->setSpeed(4);
    QCOMPARE(m_log->count(QStringLiteral("Set Speed: 4")), 1);
    m_player->setSpeed(5);
    QTest::qWait(500); // pictures paced at the old speed pass first
    before = m_player->position();
    QTest::qWait(1500);
    // Speed 5 is expected to double the pace: 1.5 s of waiting gives about 3.0 s, within 2.4 to
    // 3.6. The whole test uses some 6 s of the 10 s file, so the end does not cut the measurement
    // short.
    const double fast = m_player->position() - before;
    QVERIFY2(normal > 1.2 && normal < 1.8, qPrintable(QString::number(normal)));
    QVERIFY2(fast > 2.4 && fast < 3.6, qPrintable(QString::number(fast)));
}

void tst_LiveVideoPlayer::freezeUpdate()
{
    start(m_longFile);
    m_player->setFreezeUpdate(true);
    const double frozen = m_player->position();
    QTest::qWait(600);
    // Compared exactly, without the 0.05 s that pauseAndResume() allows: not one update may come
    // through while frozen.
    QCOMPARE(m_player->position(), frozen);
    m_player->setFreezeUpdate(false);
    QTRY_VERIFY(m_player->position() > frozen + 0.3);
}

void tst_LiveVideoPlayer::endOfFile()
{
    QSignalSpy active(m_player.get(), &HxMediaSource::activeChanged);
    start(m_shortFile);
    QTRY_VERIFY_WITH_TIMEOUT(!m_player->isActive(), 8000);
    QCOMPARE(m_player->status(), HxMediaPlayer::Stopped);
    QCOMPARE(m_player->position(), 0.0);
    QCOMPARE(m_player->duration(), 0.0);
    // One change when play() starts and one at the end of the file.
    QCOMPARE(active.size(), 2);
    QCOMPARE(m_log->count(QStringLiteral("Notify:  12")), 1);
    // Waited for, since the handle may still be there when isActive() turns false.
    QTRY_COMPARE(m_log->count(QStringLiteral("Deleting VideoPlayer Handle.")), 1);

    // And it plays again from the start.
    m_player->play();
    QCOMPARE(m_player->status(), HxMediaPlayer::Playing);
    QCOMPARE(m_log->count(QStringLiteral("Creating VideoPlayer Handle.")), 2);
}

void tst_LiveVideoPlayer::stopKeepsTheLastPicture()
{
    QSignalSpy memoryName(m_player.get(), &HxVideoPlayer::memoryNameChanged);
    start(m_longFile);
    QTRY_VERIFY(m_player->position() > 0.2);
    m_player->stop();
    QVERIFY(!m_player->isActive());
    QCOMPARE(m_player->status(), HxMediaPlayer::Stopped);
    QCOMPARE(m_player->position(), 0.0);
    QCOMPARE(m_player->duration(), 0.0);
    // The surface stays started although the player has stopped, which is what leaves the last
    // picture standing.
    QVERIFY(m_surface->isActive());
    QCOMPARE(m_log->count(QStringLiteral("Uninitializing VideoPlayer.")), 1);
    // Not waited for, unlike in endOfFile(): stop() has to delete the handle before it returns.
    QCOMPARE(m_log->count(QStringLiteral("Deleting VideoPlayer Handle.")), 1);
    // No picture comes after the stop.
    const int frames = m_surface->frames;
    QTest::qWait(300);
    QCOMPARE(m_surface->frames, frames);
    QVERIFY(m_player->memoryName().isEmpty());
    QVERIFY(!memoryName.isEmpty());
    QCOMPARE(memoryName.last().at(0).toString(), QString());
}

void tst_LiveVideoPlayer::memorySourceShowsThePictures()
{
    QSignalSpy names(m_player.get(), &HxVideoPlayer::memoryNameChanged);
    HxMemorySource source;
    HxLiveTestSurface shown;
    source.setSurface(&shown);
    // Connected before start(), so that the source hears of the block's name when it appears and
    // of its end when it goes.
    connect(m_player.get(), &HxVideoPlayer::memoryNameChanged, &source, &HxMemorySource::setMemoryName);
    QVERIFY(m_player->memoryName().isEmpty());
    start(m_colourFile);
    QTRY_COMPARE(names.size(), 1);
    const QString name = names.at(0).at(0).toString();
    // The process ID in the name keeps two running programs from using the same block.
    QVERIFY2(name.startsWith(QStringLiteral("video_%1_").arg(QCoreApplication::applicationPid())),
             qPrintable(name));
    QCOMPARE(m_player->memoryName(), name);
    QTRY_VERIFY_WITH_TIMEOUT(shown.frames >= 3, 5000);
    QCOMPARE(shown.lastSize, QSize(320, 240));
    QCOMPARE(shown.lastFormat, QVideoFrame::Format_YUV420P);
    QCOMPARE(shown.lastBytes.size(), 320 * 240 * 3 / 2);

    // The same planes as ffmpeg's own decode of the file, in the middle of
    // the red and of the blue half.
    QString error;
    QByteArray decoded;
    QVERIFY2(runFfmpeg({QStringLiteral("-i"), m_colourFile, QStringLiteral("-frames:v"), QStringLiteral("1"),
                        QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                        QStringLiteral("yuv420p"), QStringLiteral("-")},
                       &error, &decoded),
             qPrintable(error));
    QCOMPARE(decoded.size(), 320 * 240 * 3 / 2);
    const int luma = 320 * 240;
    for (const QPoint at : {QPoint(80, 120), QPoint(240, 120)}) {
        const int chroma = (at.y() / 2) * 160 + at.x() / 2;
        // Offsets of one pixel's Y, U and V in the packed planes. For (80, 120) the luma offset is
        // 120 * 320 + 80 = 38480 and chroma is 60 * 160 + 40 = 9640, which gives U at 76800 + 9640
        // = 86440 and V at 96000 + 9640 = 105640.
        for (const int offset : {at.y() * 320 + at.x(), luma + chroma, luma * 5 / 4 + chroma}) {
            const int got = quint8(shown.lastBytes.at(offset));
            const int expected = quint8(decoded.at(offset));
            QVERIFY2(qAbs(got - expected) <= 2,
                     qPrintable(QStringLiteral("at %1: %2, ffmpeg %3").arg(offset).arg(got).arg(expected)));
        }
    }

    // Stopping lets the block go; once its reader has gone too, it is no more.
    m_player->stop();
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.at(1).at(0).toString(), QString());
    QVERIFY(m_player->memoryName().isEmpty());
    QVERIFY(source.memoryName().isEmpty());
    // A fresh object attaching by name succeeds as long as anyone still holds the block, so the
    // failure shows that both the player and the source have let go.
    QSharedMemory gone(name);
    QVERIFY(!gone.attach(QSharedMemory::ReadOnly));
}

void tst_LiveVideoPlayer::frameBlockFollowsThePlayback()
{
    QSignalSpy names(m_player.get(), &HxVideoPlayer::memoryNameChanged);
    start(m_shortFile);
    QTRY_COMPARE(names.size(), 1);
    const QString first = names.at(0).at(0).toString();
    QSharedMemory reader(first);
    QVERIFY(reader.attach(QSharedMemory::ReadOnly));
    // At least 20 bytes besides the 115200 of the picture; a lower limit, because the system may
    // round a block's size up.
    QVERIFY(reader.size() >= 20 + 320 * 240 * 3 / 2);
    // A reader that stayed attached would keep the block alive, and the attach expected to fail
    // below would succeed.
    reader.detach();

    // The end of the file lets the block go.
    QTRY_VERIFY_WITH_TIMEOUT(!m_player->isActive(), 8000);
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.at(1).at(0).toString(), QString());
    QVERIFY(!reader.attach(QSharedMemory::ReadOnly));

    // Playing again makes a block under a new name, which the player's end
    // takes away.
    m_player->play();
    // The third change: the first name, the empty one at the end of the file, and now the new
    // name.
    QTRY_COMPARE(names.size(), 3);
    const QString second = names.at(2).at(0).toString();
    QVERIFY(!second.isEmpty());
    QVERIFY(second != first);
    // Destroyed while playing, without a stop(), and the block still has to go.
    m_player.reset();
    QSharedMemory after(second);
    QVERIFY(!after.attach(QSharedMemory::ReadOnly));
}

void tst_LiveVideoPlayer::sourceThatIsNotLocal_data()
{
    QTest::addColumn<QUrl>("source");
    QTest::newRow("network") << QUrl(QStringLiteral("rtmp://127.0.0.1:1935/live/lesson"));
    QTest::newRow("empty") << QUrl();
}

void tst_LiveVideoPlayer::sourceThatIsNotLocal()
{
    QFETCH(QUrl, source);
    m_player->setSource(source);
    m_player->play();
    QVERIFY(!m_player->isActive());
    QCOMPARE(m_player->status(), HxMediaPlayer::Stopped);
    QCOMPARE(m_log->count(QStringLiteral("invalid url: %1").arg(source.toString())), 1);
    // The source is refused before any SDK handle is made.
    QCOMPARE(m_log->count(QStringLiteral("Creating VideoPlayer Handle.")), 0);
}

void tst_LiveVideoPlayer::autoPlayAndSourceChange()
{
    m_player->setAutoPlay(true);
    m_player->setSource(QUrl::fromLocalFile(m_longFile));
    // No play() was called: setSource() itself starts the file and is done by the time it returns.
    QVERIFY(m_player->isActive());
    QCOMPARE(m_player->status(), HxMediaPlayer::Playing);
    QTRY_VERIFY(m_player->position() > 0.2);

    // A new source stops the old file and, with autoPlay, plays the new one.
    m_player->setSource(QUrl::fromLocalFile(m_shortFile));
    // Counted right after the call, so the old handle is deleted and the new one made within
    // setSource().
    QCOMPARE(m_log->count(QStringLiteral("Deleting VideoPlayer Handle.")), 1);
    QCOMPARE(m_log->count(QStringLiteral("Creating VideoPlayer Handle.")), 2);
    QCOMPARE(m_player->duration(), 2.0);
}

// Runs on a QCoreApplication, without a display; the surface here only records what it gets.
QTEST_GUILESS_MAIN(tst_LiveVideoPlayer)
#include "tst_live_videoplayer.moc"
