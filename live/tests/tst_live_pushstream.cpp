// The RTMP push stream against a real nginx-rtmp server: what it sets up for
// each resolution, what reaches the server, the statistics, and what it does
// with an empty or secret-bearing URL and with pictures of the wrong size.
#include <hxtestlogcapture.h>
#include "hxlivertmpprobe.h"
#include "hxlivetestsource.h"

#include <hxpushstream.h>

#include <mediasdk.h>

#include <hxtestrtmpserver.h>
#include <hxtestutils.h>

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

QTEST_GUILESS_MAIN(tst_LivePushStream)
#include "tst_live_pushstream.moc"
