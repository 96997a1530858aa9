/*
 * Tests the RTMP server helper with real streams: ffmpeg publishes into it, and a probe reads the
 * stream back while the publisher still runs. Both tests share publishAndProbe(), which leaves the
 * probe result empty on failure and collects the reasons in a text for the failure message. The
 * second test kills the server under a running publisher and then expects the same URL to work
 * again after a restart.
 */
#include "hxtestffmpeg.h"
#include "hxtestprocess.h"
#include "hxtestrtmpserver.h"
#include "hxtestutils.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

// Publishes into `url` and probes the stream while it runs (a live stream
// cannot be probed after the publisher stopped).
void publishAndProbe(const QString &url, const QSize &size, QJsonObject *probe, QString *why)
{
    HxTestMediaOptions options;
    options.seconds = 0; // until stopped
    options.videoSize = size;
    // A null publisher means it did not start; the reason is then in *why and *probe stays as the
    // caller made it, empty.
    std::unique_ptr<HxTestProcess> publisher(HxTestFfmpeg::startPublisher(url, options, nullptr, why));
    if (!publisher)
        return;
    *probe = HxTestFfmpeg::probe(url, false, 10000, why);
    // Checked before stop(), after which an early end could no longer be told from the one asked
    // for here.
    if (publisher->state() != QProcess::Running)
        *why += QStringLiteral("\npublisher ended early: ") + publisher->report();
    publisher->stop();
}

} // namespace

class TestHxTestRtmpServer : public QObject
{
    Q_OBJECT

private slots:
    void pullWhilePublishing();
    void killAndRestartOnTheSamePort();
};

void TestHxTestRtmpServer::pullWhilePublishing()
{
    HxTestRtmpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QCOMPARE(server.rtmpUrl(QStringLiteral("cam")),
        QStringLiteral("rtmp://127.0.0.1:%1/live/cam").arg(server.port()));

    QJsonObject probe;
    QString why;
    publishAndProbe(server.rtmpUrl(QStringLiteral("cam")), QSize(320, 240), &probe, &why);
    QVERIFY2(!probe.isEmpty(), qPrintable(why + QLatin1Char('\n') + server.errorLog()));

    const QJsonObject video = HxTestFfmpeg::firstStream(probe, QStringLiteral("video"));
    const QJsonObject audio = HxTestFfmpeg::firstStream(probe, QStringLiteral("audio"));
    QCOMPARE(video.value(QLatin1String("codec_name")).toString(), QStringLiteral("h264"));
    QCOMPARE(video.value(QLatin1String("width")).toInt(), 320);
    QCOMPARE(video.value(QLatin1String("height")).toInt(), 240);
    QCOMPARE(audio.value(QLatin1String("codec_name")).toString(), QStringLiteral("aac"));
    // The probe's JSON gives the sample rate as text but width, height and channels as numbers,
    // hence toString() here and toInt() there.
    QCOMPARE(audio.value(QLatin1String("sample_rate")).toString(), QStringLiteral("44100"));
    QCOMPARE(audio.value(QLatin1String("channels")).toInt(), 2);
    QVERIFY2(server.errorLog().contains(QLatin1String("publish")), qPrintable(server.errorLog()));
}

void TestHxTestRtmpServer::killAndRestartOnTheSamePort()
{
    HxTestRtmpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const quint16 port = server.port();

    HxTestMediaOptions options;
    options.seconds = 0;
    QString why;
    std::unique_ptr<HxTestProcess> publisher(
        HxTestFfmpeg::startPublisher(server.rtmpUrl(QStringLiteral("k")), options, nullptr, &why));
    QVERIFY2(publisher, qPrintable(why));
    // The server must have logged the publish before it is killed. Otherwise the publisher might
    // fail on its first connection, and the loss of a running stream would go untested.
    QTRY_VERIFY_WITH_TIMEOUT(server.errorLog().contains(QLatin1String("publish")), 5000);

    server.kill();
    QVERIFY(!server.isRunning());
    QVERIFY(!hxtest::isPortOpen(port));
    // A crash of the server is the publisher's error, not a clean end.
    QVERIFY2(publisher->waitForFinished(10000), qPrintable(publisher->report()));
    // Either a crash or a non-zero exit code will do; only exit code 0 would pass the broken
    // stream off as complete.
    QVERIFY(publisher->exitStatus() != QProcess::NormalExit || publisher->exitCode() != 0);

    QVERIFY2(server.restart(), qPrintable(server.errorString()));
    // URLs handed out before the kill hold this port, so they stay valid only if the restart keeps
    // it.
    QCOMPARE(server.port(), port);
    QJsonObject probe;
    publishAndProbe(server.rtmpUrl(QStringLiteral("k")), QSize(160, 120), &probe, &why);
    QVERIFY2(!probe.isEmpty(), qPrintable(why + QLatin1Char('\n') + server.errorLog()));
    QCOMPARE(
        HxTestFfmpeg::firstStream(probe, QStringLiteral("video")).value(QLatin1String("width")).toInt(), 160);

    // An orderly stop has to free the port just as the kill did.
    QVERIFY(server.stop());
    QVERIFY(!hxtest::isPortOpen(port));
}

QTEST_GUILESS_MAIN(TestHxTestRtmpServer)

#include "tst_hxtestrtmpserver.moc"
