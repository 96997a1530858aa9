/*
 * Checks that HxTestFfmpeg's media maker and its probe agree: each row asks for a clip with
 * certain streams, and the probe of the written file must report them back. A second test probes
 * targets that cannot be read and expects an empty object with an error that names the target. Qt
 * Test runs the function ending in _data first and then calls the test once per row, so the column
 * names there must match the QFETCH names. Rows share no state, as each clip lives in its own
 * temporary directory.
 */
#include "hxtestffmpeg.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

class TestHxTestFfmpeg : public QObject
{
    Q_OBJECT

private slots:
    void makeMediaFile_data();
    void makeMediaFile();
    void probeFailsCleanly_data();
    void probeFailsCleanly();
};

void TestHxTestFfmpeg::makeMediaFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frameRate");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("audioCodec");
    QTest::addColumn<QString>("expectedAudio");

    QTest::newRow("mp4") << "clip.mp4" << true << true << QSize(320, 240) << 25 << 2.0 << "aac"
                         << "aac";
    QTest::newRow("flv") << "clip.flv" << true << true << QSize(176, 144) << 15 << 1.0 << "aac"
                         << "aac";
    QTest::newRow("mpeg-ts") << "clip.ts" << true << true << QSize(320, 240) << 25 << 1.0 << "aac"
                             << "aac";
    // With audio off, both codec columns stay empty and are not compared; the test only checks
    // that no audio stream is there.
    QTest::newRow("video only") << "picture.mkv" << true << false << QSize(640, 360) << 30 << 1.0 << ""
                                << "";
    // An empty audioCodec leaves the choice to the maker, which is expected to give 16-bit PCM for
    // a .wav name. The invalid size and zero rate are never copied into the options.
    QTest::newRow("wav tone") << "tone.wav" << false << true << QSize() << 0 << 1.5 << ""
                              << "pcm_s16le";
    // The encoder asked for and the codec reported have different names, which is why there are
    // two audio columns.
    QTest::newRow("mp3 tone") << "tone.mp3" << false << true << QSize() << 0 << 1.0 << "libmp3lame"
                              << "mp3";
}

void TestHxTestFfmpeg::makeMediaFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, video);
    QFETCH(bool, audio);
    QFETCH(QSize, size);
    QFETCH(int, frameRate);
    QFETCH(double, seconds);
    QFETCH(QString, audioCodec);
    QFETCH(QString, expectedAudio);

    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    HxTestMediaOptions options;
    options.seconds = seconds;
    options.video = video;
    options.audio = audio;
    // Audio-only rows keep the default size and rate of HxTestMediaOptions, because their columns
    // hold no usable values.
    if (video) {
        options.videoSize = size;
        options.frameRate = frameRate;
    }
    options.audioCodec = audioCodec;
    QString error;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(path, options, &error), qPrintable(error));

    const QJsonObject probe = HxTestFfmpeg::probe(path, true, 30000, &error);
    QVERIFY2(!probe.isEmpty(), qPrintable(error));
    const double duration = probe.value(QLatin1String("format"))
                                .toObject()
                                .value(QLatin1String("duration"))
                                .toString()
                                .toDouble();
    // Encoders work in whole frames, so the length may differ slightly from the one asked for.
    QVERIFY2(qAbs(duration - seconds) < 0.2, qPrintable(QString::number(duration)));

    const QJsonObject videoStream = HxTestFfmpeg::firstStream(probe, QStringLiteral("video"));
    QCOMPARE(!videoStream.isEmpty(), video);
    if (video) {
        QCOMPARE(videoStream.value(QLatin1String("codec_name")).toString(), QStringLiteral("h264"));
        QCOMPARE(videoStream.value(QLatin1String("width")).toInt(), size.width());
        QCOMPARE(videoStream.value(QLatin1String("height")).toInt(), size.height());
        // The frame count is also a JSON string. The mp4 row expects 2.0 * 25 = 50 frames, the flv
        // row 1.0 * 15 = 15.
        QCOMPARE(
            videoStream.value(QLatin1String("nb_read_frames")).toString().toInt(), int(seconds * frameRate));
    }
    const QJsonObject audioStream = HxTestFfmpeg::firstStream(probe, QStringLiteral("audio"));
    QCOMPARE(!audioStream.isEmpty(), audio);
    if (audio) {
        QCOMPARE(audioStream.value(QLatin1String("codec_name")).toString(), expectedAudio);
        QCOMPARE(audioStream.value(QLatin1String("sample_rate")).toString(), QStringLiteral("44100"));
        QCOMPARE(audioStream.value(QLatin1String("channels")).toInt(), 2);
    }
}

void TestHxTestFfmpeg::probeFailsCleanly_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/clip.mp4");
    // Port 9 (discard) has no listener on loopback here.
    QTest::newRow("closed rtmp port") << QStringLiteral("rtmp://127.0.0.1:9/live/none");
}

void TestHxTestFfmpeg::probeFailsCleanly()
{
    QFETCH(QString, target);
    QString error;
    const QJsonObject probe = HxTestFfmpeg::probe(target, false, 10000, &error);
    QVERIFY(probe.isEmpty());
    QVERIFY(error.contains(target));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include must stay
// below, because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHxTestFfmpeg)

#include "tst_hxtestffmpeg.moc"
