// The audio player over the media SDK's audio file, on files that ffmpeg
// makes: PCM to the sinks, and the controls.
#include <hxtestlogcapture.h>
#include <hxlivetestsinks.h>

#include <hxaudioplayer.h>

#include <mediasdk.h>

#include <hxtestffmpeg.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Runs each test against a fresh HxAudioPlayer and judges it by its own state, by the blocks that
// reach the sink, and by counts of lines in the captured log. The two sound files are made once
// and shared, while cleanup() empties the log so that each test's counts start from zero. Most
// tests go through start(), which returns once a few blocks have arrived, so their further steps
// act on running playback. The log counts show when the SDK handle is created and deleted, which
// the player's status alone does not tell.
class tst_LiveAudioPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void playsToTheSinks();
    void pauseAndResume();
    void seek();
    void volumeScalesTheSound();
    void freezeUpdate();
    void endOfFileKeepsTheFile();
    void stop();
    void sourceThatIsNotLocal_data();
    void sourceThatIsNotLocal();
    void speakerChangeRestarts();

private:
    void start(const QString &file);

    std::unique_ptr<HxTestLogCapture> m_log;
    QTemporaryDir m_dir;
    QString m_longFile; // 10 s
    QString m_shortFile; // 2 s
    std::unique_ptr<HxAudioPlayer> m_player;
    std::unique_ptr<HxLiveTestAudioSink> m_sink;
};

void tst_LiveAudioPlayer::initTestCase()
{
    HX_HANDLE probe = HX_CreateAudioFile();
    if (!probe)
        QSKIP("needs the media SDK's audio file");
    HX_ReleaseAudioFile(probe);
    // Capturing begins after the probe is released, so nothing logged for the probe enters the
    // first test's counts.
    m_log = std::make_unique<HxTestLogCapture>();
    QVERIFY(m_dir.isValid());
    HxTestMediaOptions options;
    options.video = false;
    QString error;
    options.seconds = 10;
    m_longFile = m_dir.filePath(QStringLiteral("long.m4a"));
    QVERIFY2(HxTestFfmpeg::makeMediaFile(m_longFile, options, &error), qPrintable(error));
    options.seconds = 2;
    // Set only now, so the first file keeps the default codec and the two files cover different
    // formats.
    options.audioCodec = QStringLiteral("libmp3lame");
    m_shortFile = m_dir.filePath(QStringLiteral("short effect.mp3"));
    QVERIFY2(HxTestFfmpeg::makeMediaFile(m_shortFile, options, &error), qPrintable(error));
}

void tst_LiveAudioPlayer::init()
{
    m_player = std::make_unique<HxAudioPlayer>();
    m_sink = std::make_unique<HxLiveTestAudioSink>();
    m_player->addSink(m_sink.get());
}

void tst_LiveAudioPlayer::cleanup()
{
    // The player was given a raw pointer to the sink, so it goes first. The log is cleared last,
    // which also drops whatever the player logs while it is destroyed.
    m_player.reset();
    m_sink.reset();
    if (m_log)
        m_log->clear();
}

void tst_LiveAudioPlayer::start(const QString &file)
{
    m_player->setSource(QUrl::fromLocalFile(file));
    m_player->play();
    QVERIFY(m_player->isActive());
    QCOMPARE(m_player->status(), HxMediaPlayer::Playing);
    // Activity and status are checked without waiting, as play() must set them before it returns;
    // only the sound may take time.
    QTRY_VERIFY_WITH_TIMEOUT(m_sink->blocks.size() >= 5, 10000);
}

void tst_LiveAudioPlayer::playsToTheSinks()
{
    // The spy has to exist before start(), because the duration becomes known during it.
    QSignalSpy duration(m_player.get(), &HxMediaPlayer::durationChanged);
    start(m_longFile);
    QCOMPARE(duration.size(), 1);
    QVERIFY2(qAbs(m_player->duration() - 10.0) < 0.1, qPrintable(QString::number(m_player->duration())));
    QCOMPARE(m_log->count(QStringLiteral("Creating AudioPlayer Handle.")), 1);
    QCOMPARE(m_log->count(QStringLiteral("Create AudioPlayer: Done.")), 1);
    QVERIFY(m_log->count(QStringLiteral("I Hx.MediaObject MEDIASDK: CAudioFile::StartPlayFile")) >= 1);

    // Blocks of 1024 stereo frames, stamped with the SDK clock, at volume 50
    // (quieter than the file, not silent).
    QCOMPARE(m_sink->blocks.last().size, 4096);
    QCOMPARE(m_sink->lastSource, m_player.get());
    long long now = 0;
    HX_GetCurrentTime(now);
    QVERIFY(qAbs(m_sink->blocks.last().pts - now) < 2000);
    QTRY_VERIFY(m_sink->peakSince(0) > 0);
    // This 4096 is a sample value, an eighth of the 16-bit range, and not the block size in bytes
    // checked above.
    QVERIFY(m_sink->peakSince(0) < 4096);
    QTRY_VERIFY_WITH_TIMEOUT(m_player->position() > 1.0, 5000);
    QCOMPARE(m_player->mixerChannel(), HxMediaSource::AudioPlayerChannel);
}

void tst_LiveAudioPlayer::pauseAndResume()
{
    start(m_longFile);
    m_player->pause();
    QCOMPARE(m_player->status(), HxMediaPlayer::Paused);
    // The SDK tells of the pause too: only logged.
    QTRY_COMPARE(m_log->count(QStringLiteral("Notify:  6")), 1);
    QTest::qWait(200); // what was decoded before the pause lands first
    const int blocks = m_sink->blocks.size();
    QTest::qWait(500);
    // One straggling block is tolerated.
    QVERIFY(m_sink->blocks.size() <= blocks + 1);

    // play() does not resume a paused player; the second pause() does.
    m_player->play();
    QCOMPARE(m_player->status(), HxMediaPlayer::Paused);
    m_player->pause();
    QCOMPARE(m_player->status(), HxMediaPlayer::Playing);
    QTRY_COMPARE(m_log->count(QStringLiteral("Notify:  7")), 1);
    // Counted from the level before the pause check: with at most one straggler, at least ten of
    // these blocks must have come after resuming.
    QTRY_VERIFY(m_sink->blocks.size() > blocks + 10);
}

void tst_LiveAudioPlayer::seek()
{
    // Without a source there is nothing to seek in, and the call must not even be logged.
    m_player->seek(12.5);
    QCOMPARE(m_log->count(QStringLiteral("Seek")), 0);
    start(m_longFile);
    m_player->seek(6.0);
    QCOMPARE(m_log->count(QStringLiteral("D Hx.AudioPlayer Seek: 6")), 1);
    // Played from near its start, the file could not reach 6 s within the 3 s wait, so getting
    // there shows that the jump took place.
    QTRY_VERIFY_WITH_TIMEOUT(m_player->position() >= 6.0, 3000);
    QVERIFY(m_player->position() < 8.0);
}

void tst_LiveAudioPlayer::volumeScalesTheSound()
{
    start(m_longFile);
    m_player->setVolume(0);
    QCOMPARE(m_log->count(QStringLiteral("Set Volume: 0")), 1);
    QTest::qWait(200); // blocks made at the old volume pass first
    int from = m_sink->blocks.size();
    // Volume 0 still delivers blocks, only silent ones. Without waiting for some, a peak of 0
    // could simply mean that nothing had arrived.
    QTRY_VERIFY(m_sink->blocks.size() > from + 10);
    QCOMPARE(m_sink->peakSince(from), 0);

    m_player->setVolume(100);
    from = m_sink->blocks.size();
    QTRY_VERIFY(m_sink->peakSince(from) > 2000);
}

void tst_LiveAudioPlayer::freezeUpdate()
{
    start(m_longFile);
    m_player->setFreezeUpdate(true);
    const double frozen = m_player->position();
    // Long enough for an unfrozen position to have moved on.
    QTest::qWait(600);
    QCOMPARE(m_player->position(), frozen);
    m_player->setFreezeUpdate(false);
    QTRY_VERIFY(m_player->position() > frozen + 0.3);
}

void tst_LiveAudioPlayer::endOfFileKeepsTheFile()
{
    start(m_shortFile);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->status(), HxMediaPlayer::Stopped, 8000);
    // Reaching the end differs from stop(): the status is Stopped in both cases, but here the
    // player stays active and keeps its handle.
    QVERIFY(m_player->isActive());
    QCOMPARE(m_log->count(QStringLiteral("Notify:  9")), 1);
    QCOMPARE(m_log->count(QStringLiteral("Deleting AudioPlayer Handle.")), 0);

    // The same handle plays it again, from the start.
    const int blocks = m_sink->blocks.size();
    m_player->play();
    QCOMPARE(m_player->status(), HxMediaPlayer::Playing);
    QTRY_VERIFY(m_sink->blocks.size() > blocks + 10);
    QCOMPARE(m_log->count(QStringLiteral("Creating AudioPlayer Handle.")), 1);
}

void tst_LiveAudioPlayer::stop()
{
    start(m_longFile);
    m_player->stop();
    QVERIFY(!m_player->isActive());
    QCOMPARE(m_player->status(), HxMediaPlayer::Stopped);
    QCOMPARE(m_player->position(), 0.0);
    QCOMPARE(m_player->duration(), 0.0);
    QCOMPARE(m_log->count(QStringLiteral("Deleting AudioPlayer Handle.")), 1);
    // Delivers what was already queued for this thread, so that it counts in the baseline and not
    // as sound after the stop.
    QCoreApplication::sendPostedEvents();
    const int blocks = m_sink->blocks.size();
    QTest::qWait(300);
    QCOMPARE(m_sink->blocks.size(), blocks);
}

void tst_LiveAudioPlayer::sourceThatIsNotLocal_data()
{
    QTest::addColumn<QUrl>("source");
    QTest::newRow("network") << QUrl(QStringLiteral("http://127.0.0.1:1/effect.mp3"));
    QTest::newRow("empty") << QUrl();
}

void tst_LiveAudioPlayer::sourceThatIsNotLocal()
{
    QFETCH(QUrl, source);
    m_player->setSource(source);
    m_player->play();
    // Both sources are refused before any handle is created.
    QVERIFY(!m_player->isActive());
    QCOMPARE(m_player->status(), HxMediaPlayer::Stopped);
    QCOMPARE(m_log->count(QStringLiteral("Creating AudioPlayer Handle.")), 0);
}

void tst_LiveAudioPlayer::speakerChangeRestarts()
{
    m_player->setAutoPlay(true);
    m_player->setSource(QUrl::fromLocalFile(m_longFile));
    // With auto-play on, setSource() alone starts playback.
    QVERIFY(m_player->isActive());
    m_player->setSpeakerName(QStringLiteral("VirtualSpeaker"));
    QVERIFY(m_player->isActive());
    QCOMPARE(m_player->status(), HxMediaPlayer::Playing);
    // The old handle is deleted and a second one created within setSpeakerName() itself: no events
    // are processed before these checks.
    QCOMPARE(m_log->count(QStringLiteral("Deleting AudioPlayer Handle.")), 1);
    QCOMPARE(m_log->count(QStringLiteral("Creating AudioPlayer Handle.")), 2);
}

QTEST_GUILESS_MAIN(tst_LiveAudioPlayer)
#include "tst_live_audioplayer.moc"
