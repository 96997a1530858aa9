// The RTMP push stream against a real nginx-rtmp server: what it sets up for
// each resolution, what reaches the server, the statistics, and what it does
// with an empty or secret-bearing URL and with pictures of the wrong size.
#include <hxtestlogcapture.h>
#include "hxlivertmpprobe.h"
#include <hxlivetestsource.h>

#include <hxaudiomixer.h>
#include <hxpushstream.h>

#include <mediasdk.h>

#include <hxtestrtmpserver.h>
#include <hxtestutils.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_LivePushStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void encodingFollowsTheResolution();
    void emptyUrl();
    void secondCreateWhileCreating();
    void picturesOfTheWrongSizeAreDropped();
    void urlSecretsStayOutOfTheLog();
    void aLateMicrophoneHoldsNoPicture();

private:
    QString streamUrl(const QString &name) const { return m_server->rtmpUrl(name); }

    std::unique_ptr<HxTestLogCapture> m_log;
    std::unique_ptr<HxTestRtmpServer> m_server;
};

void tst_LivePushStream::initTestCase()
{
    HX_HANDLE probe = HX_CreatePush();
    if (!probe)
        QSKIP("needs the media SDK's push session");
    HX_ReleasePush(probe);
    if (HxTestFfmpeg::ffprobeProgram().isEmpty())
        QSKIP("ffprobe is not installed");
    m_log = std::make_unique<HxTestLogCapture>();
    m_server = std::make_unique<HxTestRtmpServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void tst_LivePushStream::cleanup()
{
    if (m_log)
        m_log->clear();
}

// All sizes at once, each on a stream of its own: the encoders run side by
// side and the server is probed for all of them in parallel.
void tst_LivePushStream::encodingFollowsTheResolution()
{
    struct Row
    {
        QSize size;
        int bitRate; // what the encoder is set to
        int frameRate;
        const char *logLine;
    };
    const Row rows[] = {
        {{1280, 720}, 1024000, 30, "Video encode bit rate: 1024,000  fps: 30"},
        {{1278, 718}, 500000, 20, "Video encode bit rate: 500,000  fps: 20"},
        {{960, 540}, 300000, 15, "Video encode bit rate: 300,000  fps: 15"},
        {{640, 360}, 200000, 15, "Video encode bit rate: 200,000  fps: 15"},
        // Outside the table: the SDK's own bit rate, and 15 pictures a second.
        {{800, 600}, 300000, 15, nullptr},
    };
    const int count = int(std::size(rows));

    std::vector<std::unique_ptr<HxPushStream>> streams;
    std::vector<std::unique_ptr<HxLiveTestSource>> sources;
    std::vector<std::unique_ptr<QSignalSpy>> upFlowSpies;
    for (const Row &row : rows) {
        auto stream = std::make_unique<HxPushStream>();
        stream->setUrl(
            QUrl(streamUrl(QStringLiteral("size%1x%2").arg(row.size.width()).arg(row.size.height()))));
        stream->setResolution(row.size);
        auto source = std::make_unique<HxLiveTestSource>(row.size, row.frameRate);
        QString error;
        QVERIFY2(source->loadPictures(QStringLiteral("testsrc2=s=%1x%2:r=%3,boxblur=2")
                                          .arg(row.size.width())
                                          .arg(row.size.height())
                                          .arg(row.frameRate),
                                      &error),
                 qPrintable(error));
        source->addSink(stream.get());
        upFlowSpies.push_back(std::make_unique<QSignalSpy>(stream.get(), &HxPushStream::upFlowChanged));
        stream->setActive(true);
        QVERIFY(stream->isActive());
        QCOMPARE(stream->status(), HxLiveStream::Starting);
        source->setActive(true);
        streams.push_back(std::move(stream));
        sources.push_back(std::move(source));
    }

    for (int i = 0; i < count; ++i)
        QTRY_VERIFY_WITH_TIMEOUT(streams[i]->isRunning(), 15000);
    QCOMPARE(m_log->count(QStringLiteral("Create PushStream: Done.")), count);
    for (const Row &row : rows) {
        if (row.logLine)
            QCOMPARE(m_log->count(QString::fromLatin1(row.logLine)), 1);
    }
    QCOMPARE(m_log->count(QStringLiteral("Video encode bit rate")), count - 1);

    std::vector<HxLiveRtmpProbe> probes(count);
    for (int i = 0; i < count; ++i)
        probes[i].start(streams[i]->url().toString(), 4);
    QVERIFY(hxtest::waitFor(
        [&] { return std::all_of(probes.begin(), probes.end(), [](const auto &p) { return p.finished(); }); },
        probes[0].timeoutMs()));

    for (int i = 0; i < count; ++i) {
        const Row &row = rows[i];
        HxLiveRtmpProbe &probe = probes[i];
        probe.read();
        const QByteArray what
            = QByteArray::number(row.size.width()) + 'x' + QByteArray::number(row.size.height());
        QVERIFY2(probe.ok(), qPrintable(what + ": " + probe.error));
        QCOMPARE(probe.codec, QStringLiteral("h264"));
        QCOMPARE(QSize(probe.width, probe.height), row.size);
        // FLV announces it in whole kilobits (of 1024 bits).
        QCOMPARE(probe.announcedBitRate, qint64(row.bitRate / 1024 * 1024));
        qInfo("%s: %.2f pictures/s, %.0f bit/s at the server", what.constData(), probe.frameRate,
              probe.bitRate);
        QVERIFY2(qAbs(probe.frameRate - row.frameRate) <= row.frameRate * 0.15,
                 qPrintable(what + " frame rate " + QString::number(probe.frameRate)));
        QVERIFY2(probe.bitRate > row.bitRate * 0.7 && probe.bitRate < row.bitRate * 1.3,
                 qPrintable(what + " bit rate " + QString::number(probe.bitRate)));

        // Once a second: the pictures sent, the bytes sent.
        HxPushStream *stream = streams[i].get();
        QVERIFY2(qAbs(stream->fps() - row.frameRate) <= row.frameRate / 5 + 1,
                 qPrintable(what + " fps " + QString::number(stream->fps())));
        QVERIFY(stream->upFlow() > row.bitRate / 8 / 2);
        QVERIFY(!upFlowSpies[i]->isEmpty());
        QCOMPARE(upFlowSpies[i]->last().at(0).toInt(), stream->upFlow());
    }

    for (auto &stream : streams) {
        QSignalSpy running(stream.get(), &HxLiveStream::runningChanged);
        stream->setActive(false);
        QVERIFY(!stream->isRunning());
        QCOMPARE(stream->status(), HxLiveStream::Stopped);
        QCOMPARE(stream->fps(), 0);
        QCOMPARE(stream->upFlow(), 0);
        QCOMPARE(running.size(), 1);
    }
    QTRY_COMPARE(m_log->count(QStringLiteral("HX_ReleasePush HxPushStream Handle ok.")), count);
}

void tst_LivePushStream::emptyUrl()
{
    HxPushStream stream;
    stream.setResolution(QSize(640, 360));
    QSignalSpy fps(&stream, &HxLiveStream::fpsChanged);
    stream.setActive(true);
    QVERIFY(stream.isActive());
    QCOMPARE(stream.status(), HxLiveStream::Stopped);
    QCOMPARE(m_log->count(QStringLiteral("D Hx.PushStream Empty RTMP Url.")), 1);

    // The statistics run and find nothing.
    QTest::qWait(1300);
    QCOMPARE(stream.fps(), 0);
    QVERIFY(fps.isEmpty());

    // A URL set later is taken at the next start, or by retry().
    stream.setUrl(QUrl(streamUrl(QStringLiteral("empty-then-set"))));
    QCoreApplication::processEvents();
    QCOMPARE(stream.status(), HxLiveStream::Stopped);
    QCOMPARE(m_log->count(QStringLiteral("Creating PushStream Handle.")), 0);
    stream.retry();
    QCOMPARE(stream.status(), HxLiveStream::Starting);
    QTRY_COMPARE(m_log->count(QStringLiteral("Create PushStream: Done.")), 1);
}

void tst_LivePushStream::secondCreateWhileCreating()
{
    HxPushStream stream;
    stream.setResolution(QSize(640, 360));
    stream.setUrl(QUrl(streamUrl(QStringLiteral("twice"))));
    stream.setActive(true);
    stream.retry();
    QCOMPARE(m_log->count(QStringLiteral("PushStream Already Exists.")), 1);
    QTRY_COMPARE(m_log->count(QStringLiteral("Create PushStream: Done.")), 1);
    stream.retry();
    QCOMPARE(m_log->count(QStringLiteral("PushStream Already Exists.")), 2);
    QCOMPARE(m_log->count(QStringLiteral("Creating PushStream Handle.")), 1);
}

void tst_LivePushStream::picturesOfTheWrongSizeAreDropped()
{
    const QSize size(640, 360);
    HxPushStream stream;
    stream.setResolution(size);
    stream.setUrl(QUrl(streamUrl(QStringLiteral("wrong-size"))));
    HxLiveTestSource source(size, 15);
    source.setPictureBytes(size.width() * size.height() * 3 / 2 - 1);
    source.addSink(&stream);
    stream.setActive(true);
    source.setActive(true);
    QTRY_COMPARE(m_log->count(QStringLiteral("Create PushStream: Done.")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(source.framesSent() > 20, 5000);
    // A whole statistics second more, with every picture refused.
    QTest::qWait(1100);
    QCOMPARE(stream.fps(), 0);
    QVERIFY(!stream.isRunning());

    source.setPictureBytes(0);
    QTRY_VERIFY_WITH_TIMEOUT(stream.isRunning(), 10000);
}

void tst_LivePushStream::urlSecretsStayOutOfTheLog()
{
    const QSize size(640, 360);
    const QString secret = QStringLiteral("Zq8SECRETKEY");
    const QString password = QStringLiteral("pw4SECRETPASS");
    QUrl url(streamUrl(QStringLiteral("secret")));
    url.setUserInfo(QStringLiteral("teacher:") + password);
    url.setQuery(QStringLiteral("auth_key=") + secret);
    QUrl closed(url);
    closed.setPort(hxtest::freeLoopbackPort()); // nothing listens there

    HxPushStream stream;
    stream.setResolution(size);
    stream.setUrl(url);
    HxPushStream refused;
    refused.setResolution(size);
    refused.setUrl(closed);
    HxLiveTestSource source(size, 15);
    source.addSink(&stream);
    stream.setActive(true);
    refused.setActive(true);
    source.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(stream.isRunning(), 10000);
    // The refused one failed its set-up and let its handle go.
    QTRY_VERIFY(m_log->count(QStringLiteral("Deleting PushStream Handle.")) >= 1);
    QVERIFY(m_log->count(QStringLiteral("MEDIASDK")) > 0);

    const QString expected = QStringLiteral("InitData: RTMP Url: rtmp://127.0.0.1:%1/live/secret 640x360");
    QCOMPARE(m_log->count(expected.arg(m_server->port())), 1);
    QCOMPARE(m_log->count(expected.arg(closed.port())), 1);
    const QString text = m_log->text();
    QVERIFY(!text.contains(secret));
    QVERIFY(!text.contains(password));
    QVERIFY(!text.contains(QStringLiteral("teacher")));
}

// The client's graph: microphone into the mixer, the mixer and the pictures
// into the push. The microphone delivers only once a student has decoded a
// picture: the pictures must not wait for its sound, and the sound must follow
// in the same stream, both streams' time stamps rising.
void tst_LivePushStream::aLateMicrophoneHoldsNoPicture()
{
    const QSize size(640, 360);
    const QString url = streamUrl(QStringLiteral("late-microphone"));
    // The student waits on the stream before the push starts, and shows the
    // first picture it decodes.
    HxTestProcess student;
    student.setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY2(student.startAndWait(HxTestFfmpeg::ffmpegProgram(),
                                  {"-v", "error", "-threads", "1", "-probesize", "32", "-analyzeduration", "0",
                                   "-rw_timeout", "20000000", "-i", url, "-frames:v", "1", "-vf", "scale=16:16",
                                   "-pix_fmt", "gray", "-f", "rawvideo", "-"}),
             qPrintable(student.report()));
    QTest::qWait(500);

    HxLiveTestSource pictures(size, 15);
    pictures.setAudio(false);
    HxLiveTestSource microphone(size, 15); // a 1 kHz tone, as the capture channel
    microphone.setVideo(false);
    HxAudioMixer mixer;
    HxPushStream push;
    push.setUrl(QUrl(url));
    push.setResolution(size);
    pictures.addSink(&push);
    microphone.addSink(&mixer);
    mixer.addSink(&push);
    mixer.setActive(true);
    push.setActive(true);
    pictures.setActive(true);
    QVERIFY2(hxtest::waitFor([&] { return student.state() == QProcess::NotRunning; }, 15000),
             qPrintable(student.report()));
    QCOMPARE(student.exitCode(), 0);
    QCOMPARE(student.standardOutputData().size(), 16 * 16);

    microphone.setActive(true);
    QTest::qWait(500); // the tone is in the stream a while before the next student comes
    // A student who comes now: both streams, and the tone in the sound.
    HxTestProcess packets;
    packets.setProcessChannelMode(QProcess::SeparateChannels);
    HxTestProcess sound;
    sound.setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(packets.startAndWait(HxTestFfmpeg::ffprobeProgram(),
                                 {"-v", "error", "-rw_timeout", "10000000", "-read_intervals", "%+3",
                                  "-show_entries", "stream=index,codec_name:packet=stream_index,pts_time", "-of",
                                  "json", url}));
    QVERIFY(sound.startAndWait(HxTestFfmpeg::ffmpegProgram(),
                               {"-v", "error", "-rw_timeout", "10000000", "-i", url, "-t", "3", "-vn", "-f", "s16le",
                                "-"}));
    QVERIFY(hxtest::waitFor(
        [&] { return packets.state() == QProcess::NotRunning && sound.state() == QProcess::NotRunning; }, 30000));
    QVERIFY2(packets.exitCode() == 0, qPrintable(packets.report()));
    QVERIFY2(sound.exitCode() == 0, qPrintable(sound.report()));

    const QJsonObject json = QJsonDocument::fromJson(packets.standardOutputData()).object();
    QStringList codecs;
    for (const QJsonValue &stream : json.value("streams").toArray())
        codecs << stream.toObject().value("codec_name").toString();
    QCOMPARE(codecs, QStringList({"h264", "aac"}));
    double first[2] = {-1, -1};
    double last[2] = {-1, -1};
    int counts[2] = {0, 0};
    for (const QJsonValue &value : json.value("packets").toArray()) {
        const QJsonObject packet = value.toObject();
        const int stream = packet.value("stream_index").toInt();
        const double pts = packet.value("pts_time").toString().toDouble();
        QVERIFY(stream == 0 || stream == 1);
        QVERIFY2(pts >= last[stream],
                 qPrintable(QString("stream %1: %2 after %3").arg(stream).arg(pts).arg(last[stream])));
        if (first[stream] < 0)
            first[stream] = pts;
        last[stream] = pts;
        ++counts[stream];
    }
    // 15 pictures and 43 AAC frames (of 1024 samples) a second of the stream.
    const double span = last[0] - first[0];
    QVERIFY2(span > 2 && counts[0] / span > 12 && counts[0] / span < 18,
             qPrintable(QString("%1 pictures in %2 s").arg(counts[0]).arg(span)));
    QVERIFY2(counts[1] / span > 38 && counts[1] / span < 48,
             qPrintable(QString("%1 AAC frames in %2 s").arg(counts[1]).arg(span)));

    // The last second of the sound the student heard: the tone (8000 at the
    // source; AAC keeps it close).
    const QByteArray pcm = sound.standardOutputData();
    const int samples = pcm.size() / 2; // stereo values
    QVERIFY2(samples > 44100 * 2 * 2, qPrintable(QString::number(samples)));
    const auto *values = reinterpret_cast<const qint16 *>(pcm.constData());
    int peak = 0;
    for (int i = samples - 44100 * 2; i < samples; ++i)
        peak = qMax(peak, qAbs(int(values[i])));
    QVERIFY2(peak > 6000 && peak < 10000, qPrintable(QString::number(peak)));

    pictures.setActive(false);
    microphone.setActive(false);
    push.setActive(false);
    mixer.setActive(false);
}

QTEST_GUILESS_MAIN(tst_LivePushStream)
#include "tst_live_pushstream.moc"
