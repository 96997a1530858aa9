// The live kernel over the real media objects, in one process with the
// core's sources on a real node: pictures written into the push frame block
// (as the ready process writes them) or a shared window of the test's Xvfb
// go out to nginx-rtmp with the sound of the runner's PulseAudio microphone;
// ffmpeg decodes what arrived. Players play files made by ffmpeg, and a call
// request reaches the WebRTC stream.
#include "hxaudioplayeradaptor.h"
#include "hxaudioplayerreplica.h"
#include "hxfieldeffectadaptor.h"
#include "hxkerneladaptor.h"
#include "hxkernelreplica_p.h"
#include "hxlessoninfoadaptor.h"
#include "hxliveconfigadaptor.h"
#include "hxliveconfigreplica.h"
#include "hxlivekernel.h"
#include "hxnodechannel.h"
#include "hxcategorylogcapture.h"
#include "hxvideoplayeradaptor.h"

#include <hxtestffmpeg.h>
#include <hxtestprocess.h>
#include <hxtestrtmpserver.h>
#include <hxtestutils.h>

#include <QLabel>
#include <QRegularExpression>
#include <QRemoteObjectHost>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Plays the ready process: writes a frame of one colour into the block the
// core publishes, every 40 ms, following the name and size; or, as for a page
// that stays the same, once into each block.
class FrameWriter : public QObject
{
public:
    FrameWriter(HxLiveConfigAdaptor *live, qint64 format, const QByteArray &pixel, bool still = false)
        : m_live(live)
        , m_format(format)
        , m_pixel(pixel)
        , m_still(still)
    {
        startTimer(40);
    }

protected:
    void timerEvent(QTimerEvent *) override
    {
        const QString name = m_live->activePushMemoryName();
        if (!m_memory || m_memory->key() != name) {
            m_memory.reset(name.isEmpty() ? nullptr : new QSharedMemory(name));
            if (m_memory && !m_memory->attach())
                m_memory.reset();
            m_written = false;
        }
        if (!m_memory || (m_still && m_written))
            return;
        m_written = true;
        const QSize size = m_live->pushResolution();
        m_memory->lock();
        auto *data = static_cast<char *>(m_memory->data());
        const qint64 header[4] = {++m_stamp, m_format, size.width(), size.height()};
        std::memcpy(data, header, sizeof header);
        for (qint64 i = 0; i < qint64(size.width()) * size.height(); ++i)
            std::memcpy(data + 32 + i * 4, m_pixel.constData(), 4);
        m_memory->unlock();
    }

private:
    HxLiveConfigAdaptor *m_live;
    qint64 m_format;
    QByteArray m_pixel;
    bool m_still;
    bool m_written = false;
    std::unique_ptr<QSharedMemory> m_memory;
    qint64 m_stamp = 0;
};

// What ffmpeg makes of a few seconds of the stream: the stream lines it
// printed, one decoded picture and the loudest sample of the sound.
struct Received
{
    QString log;
    QImage picture;
    double maxVolume = -1000;

    bool hasVideo(const QString &codec, const QSize &size) const
    {
        return log.contains(QRegularExpression(
            QStringLiteral("Video: %1.*%2x%3").arg(codec).arg(size.width()).arg(size.height())));
    }
    bool hasAudio(const QString &codec) const
    {
        return log.contains(QRegularExpression(QStringLiteral("Audio: %1").arg(codec)));
    }
    QColor at(int x, int y) const { return picture.pixelColor(x, y); }
};

// Runs ffmpeg on the stream while the event loop goes on feeding it.
Received receive(const QString &url, const QSize &size, const QString &folder)
{
    Received received;
    const QString frame = folder + QStringLiteral("/frame.rgb");
    QFile::remove(frame);
    HxTestProcess ffmpeg;
    const QStringList arguments = {QStringLiteral("-hide_banner"),
                                   QStringLiteral("-rw_timeout"),
                                   QStringLiteral("8000000"),
                                   QStringLiteral("-i"),
                                   url,
                                   QStringLiteral("-map"),
                                   QStringLiteral("0:v"),
                                   QStringLiteral("-frames:v"),
                                   QStringLiteral("3"),
                                   QStringLiteral("-update"),
                                   QStringLiteral("1"),
                                   QStringLiteral("-f"),
                                   QStringLiteral("rawvideo"),
                                   QStringLiteral("-pix_fmt"),
                                   QStringLiteral("rgb24"),
                                   QStringLiteral("-y"),
                                   frame,
                                   QStringLiteral("-map"),
                                   QStringLiteral("0:a?"),
                                   QStringLiteral("-t"),
                                   QStringLiteral("3"),
                                   QStringLiteral("-af"),
                                   QStringLiteral("volumedetect"),
                                   QStringLiteral("-f"),
                                   QStringLiteral("null"),
                                   QStringLiteral("-")};
    if (!ffmpeg.startAndWait(HxTestFfmpeg::ffmpegProgram(), arguments)) {
        received.log = ffmpeg.report();
        return received;
    }
    hxtest::waitFor([&] { return ffmpeg.state() == QProcess::NotRunning; }, 30000);
    ffmpeg.stop(1000);
    received.log = QString::fromUtf8(ffmpeg.output());
    const QByteArray bytes = hxtest::readFile(frame);
    if (bytes.size() >= size.width() * size.height() * 3) {
        QImage image(reinterpret_cast<const uchar *>(bytes.constData()) + bytes.size()
                         - size.width() * size.height() * 3,
                     size.width(), size.height(), size.width() * 3, QImage::Format_RGB888);
        received.picture = image.copy();
    }
    const QRegularExpressionMatch volume
        = QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+) dB")).match(received.log);
    if (volume.hasMatch())
        received.maxVolume = volume.captured(1).toDouble();
    return received;
}

bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

QTimer *presentTimer(HxLiveKernel *kernel)
{
    for (QTimer *timer : kernel->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->interval() != 10)
            return timer;
    }
    return nullptr;
}

} // namespace

class tst_ClientLiveKernel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void ticksRunOnlyWhilePushing();
    void presentIntervalFollowsResolution_data();
    void presentIntervalFollowsResolution();
    void pushCarriesBlockFramesAndMicrophone_data();
    void pushCarriesBlockFramesAndMicrophone();
    void newResolutionDuringPushFollowsTheNewBlock();
    void desktopShareShowsTheFittedWindow();
    void noServerCancelsThePush();
    void playersFollowTheirInterfaces();
    void startingCoreResumesPlayback_data();
    void startingCoreResumesPlayback();
    void joinRequestReturnsAnOffer();
    void pullPlaysAndEndsThePush();
    void endingWhilePushingReleasesThePush();

private:
    void startKernel();
    void startPush(const QString &stream);

    QTemporaryDir m_run;
    QRemoteObjectHost *m_host = nullptr;
    HxKernelAdaptor *m_kernelSource = nullptr;
    HxLiveConfigAdaptor *m_live = nullptr;
    HxAudioPlayerAdaptor *m_audio = nullptr;
    HxVideoPlayerAdaptor *m_video = nullptr;
    HxTestRtmpServer m_server;
    std::unique_ptr<HxLiveKernel> m_kernel;
    std::unique_ptr<HxTestProcess> m_tone;
};

void tst_ClientLiveKernel::initTestCase()
{
    QVERIFY(m_run.isValid());
    qputenv("HX_SCHEDULER_RUN", m_run.path().toUtf8());
    m_host = new QRemoteObjectHost(this);
    const QUrl url(QStringLiteral("local:live.0011cafe"));
    QVERIFY(HxNodeChannel::listen(m_host, url));
    m_kernelSource = new HxKernelAdaptor(this);
    QVERIFY(m_host->enableRemoting(m_kernelSource));
    QVERIFY(m_host->enableRemoting(new HxLessonInfoAdaptor(m_kernelSource)));
    QVERIFY(m_host->enableRemoting(m_live = new HxLiveConfigAdaptor(m_kernelSource)));
    QVERIFY(m_host->enableRemoting(m_audio = new HxAudioPlayerAdaptor(m_kernelSource)));
    QVERIFY(m_host->enableRemoting(new HxFieldEffectAdaptor(m_kernelSource)));
    QVERIFY(m_host->enableRemoting(m_video = new HxVideoPlayerAdaptor(m_kernelSource)));
    // The device library's name of the runner's microphone.
    m_live->setAudioDeviceName(QStringLiteral("VirtualMic"));
    QVERIFY(HxKernelReplicaPrivate::bootstrap(0x72, {QStringLiteral("--host-url"), url.toString()}));
    QTRY_VERIFY(HxLiveConfigReplica::instance()->isInitialized());
    QTRY_COMPARE(HxLiveConfigReplica::instance()->audioDeviceName(), QStringLiteral("VirtualMic"));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    // A tone into the feed of the virtual microphone.
    m_tone = std::make_unique<HxTestProcess>();
    QVERIFY2(
        m_tone->startAndWait(HxTestFfmpeg::ffmpegProgram(),
                             {QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                              QStringLiteral("-i"), QStringLiteral("sine=frequency=1000:sample_rate=48000"),
                              QStringLiteral("-f"), QStringLiteral("pulse"), QStringLiteral("-device"),
                              QStringLiteral("virt_mic"), QStringLiteral("tone")}),
        qPrintable(m_tone->report()));
}

void tst_ClientLiveKernel::cleanup()
{
    m_live->setActivePush(false);
    m_live->setActivePull(false);
    m_kernelSource->setDesktopShareHwnd(-1);
    m_kernel.reset();
    QTest::qWait(100);
}

void tst_ClientLiveKernel::startKernel()
{
    m_kernel = std::make_unique<HxLiveKernel>();
}

void tst_ClientLiveKernel::startPush(const QString &stream)
{
    m_live->setLivePushUrl(QUrl(m_server.rtmpUrl(stream)));
    QTRY_COMPARE(HxLiveConfigReplica::instance()->livePushUrl(), QUrl(m_server.rtmpUrl(stream)));
    m_live->setActivePush(true);
}

void tst_ClientLiveKernel::ticksRunOnlyWhilePushing()
{
    startKernel();
    const QList<QTimer *> timers = m_kernel->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), 2);
    for (QTimer *timer : timers)
        QVERIFY(!timer->isActive());
    m_live->setActivePush(true);
    QTRY_VERIFY(timers[0]->isActive() && timers[1]->isActive());
    m_live->setActivePush(false);
    QTRY_VERIFY(!timers[0]->isActive() && !timers[1]->isActive());
}

void tst_ClientLiveKernel::presentIntervalFollowsResolution_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("interval");
    QTest::newRow("1280x720") << QSize(1280, 720) << 30;
    QTest::newRow("1278x718") << QSize(1278, 718) << 40;
    QTest::newRow("640x360") << QSize(640, 360) << 60;
    QTest::newRow("800x600 keeps 40") << QSize(800, 600) << 40;
}

void tst_ClientLiveKernel::presentIntervalFollowsResolution()
{
    QFETCH(QSize, size);
    QFETCH(int, interval);
    startKernel();
    QCOMPARE(presentTimer(m_kernel.get())->interval(), 60);
    if (interval == 40 && size != QSize(1278, 718)) {
        m_live->setPushResolution(QSize(1278, 718));
        QTRY_COMPARE(presentTimer(m_kernel.get())->interval(), 40);
    }
    m_live->setPushResolution(size);
    QTRY_COMPARE(HxLiveConfigReplica::instance()->pushResolution(), size);
    QCOMPARE(presentTimer(m_kernel.get())->interval(), interval);
    m_live->setPushResolution(QSize(960, 540));
    QTRY_COMPARE(presentTimer(m_kernel.get())->interval(), 60);
}

void tst_ClientLiveKernel::pushCarriesBlockFramesAndMicrophone_data()
{
    QTest::addColumn<qint64>("format");
    QTest::addColumn<QByteArray>("pixel");
    QTest::addColumn<bool>("still");
    const QColor colour(200, 40, 90);
    QTest::newRow("18: R, G, B, A") << qint64(18) << QByteArray("\xc8\x28\x5a\xff", 4) << false;
    QTest::newRow("5: B, G, R, A") << qint64(5) << QByteArray("\x5a\x28\xc8\xff", 4) << false;
    QTest::newRow("4: B, G, R, A") << qint64(4) << QByteArray("\x5a\x28\xc8\xff", 4) << false;
    // The ready process writes a page that stays the same once: the push
    // still runs at its frame rate with that picture.
    QTest::newRow("one picture that stays") << qint64(18) << QByteArray("\xc8\x28\x5a\xff", 4) << true;
}

void tst_ClientLiveKernel::pushCarriesBlockFramesAndMicrophone()
{
    QFETCH(qint64, format);
    QFETCH(QByteArray, pixel);
    QFETCH(bool, still);
    const QString stream = QStringLiteral("block%1%2").arg(format).arg(still ? "still" : "");
    startKernel();
    FrameWriter writer(m_live, format, pixel, still);
    startPush(stream);
    QTRY_VERIFY_WITH_TIMEOUT(m_live->pushing(), 15000);
    // Live: the time-out has stopped.
    QTimer *timeout = m_live->findChild<QTimer *>();
    QVERIFY(timeout && !timeout->isActive());
    HxLiveConfigReplica *replica = HxLiveConfigReplica::instance();
    QTRY_VERIFY_WITH_TIMEOUT(replica->pushFps() > 10 && replica->upFlow() > 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_live->sampleVolume() > 0, 5000);

    const Received received = receive(m_server.rtmpUrl(stream), QSize(960, 540), m_run.path());
    QVERIFY2(received.hasVideo(QStringLiteral("h264"), QSize(960, 540)), qPrintable(received.log));
    QVERIFY2(received.hasAudio(QStringLiteral("aac")), qPrintable(received.log));
    QVERIFY2(received.maxVolume > -40, qPrintable(received.log));
    QVERIFY(!received.picture.isNull());
    for (const QPoint &point : {QPoint(480, 270), QPoint(20, 20), QPoint(940, 520)})
        QVERIFY2(near(received.at(point.x(), point.y()), QColor(200, 40, 90)),
                 qPrintable(describe(received.at(point.x(), point.y()))));
}

void tst_ClientLiveKernel::newResolutionDuringPushFollowsTheNewBlock()
{
    HxCategoryLogCapture log("Hx.LiveKernel");
    startKernel();
    FrameWriter writer(m_live, 18, QByteArray("\x20\x60\xd0\xff", 4));
    startPush(QStringLiteral("resized"));
    QTRY_VERIFY_WITH_TIMEOUT(m_live->pushing(), 15000);
    const QString first = m_live->activePushMemoryName();
    QTRY_COMPARE(log.count(QStringLiteral("attach memory: ") + first), 1);

    m_live->setPushResolution(QSize(1280, 720));
    const QString second = m_live->activePushMemoryName();
    QVERIFY(second.startsWith(QLatin1String("push_1280x720_")));
    QTRY_COMPARE(log.count(QStringLiteral("reset syncFrame: 1280 * 720 * 3 / 2 = 1382400")), 1);
    QTRY_COMPARE(log.count(QStringLiteral("detach memory: ") + second), 1);
    QTRY_COMPARE(log.count(QStringLiteral("attach memory: ") + second), 1);
    QTRY_VERIFY_WITH_TIMEOUT(HxLiveConfigReplica::instance()->pushing(), 20000);
    const Received received
        = receive(m_server.rtmpUrl(QStringLiteral("resized")), QSize(1280, 720), m_run.path());
    QVERIFY2(received.hasVideo(QStringLiteral("h264"), QSize(1280, 720)), qPrintable(received.log));
    QVERIFY2(near(received.at(640, 360), QColor(0x20, 0x60, 0xd0)),
             qPrintable(describe(received.at(640, 360))));
    m_live->setPushResolution(QSize(960, 540));
}

void tst_ClientLiveKernel::desktopShareShowsTheFittedWindow()
{
    // 416 x 316 with an 8-pixel red frame round green: the inset area is the
    // green 400 x 300, fitted into 960 x 540 at (120, 0) with 720 x 540.
    QLabel window;
    window.setAttribute(Qt::WA_NativeWindow);
    window.setStyleSheet(
        QStringLiteral("QLabel { background: rgb(0, 200, 0); border: 8px solid rgb(255, 0, 0); }"));
    window.setGeometry(100, 120, 416, 316);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    startKernel();
    m_kernelSource->setDesktopShareHwnd(int(window.winId()));
    startPush(QStringLiteral("desktop"));
    QTRY_VERIFY_WITH_TIMEOUT(m_live->pushing(), 15000);

    const Received received
        = receive(m_server.rtmpUrl(QStringLiteral("desktop")), QSize(960, 540), m_run.path());
    QVERIFY2(received.hasVideo(QStringLiteral("h264"), QSize(960, 540)), qPrintable(received.log));
    struct Expect
    {
        QPoint at;
        QColor colour;
    };
    const QColor green(0, 200, 0), black(0, 0, 0);
    for (const Expect &e : {Expect {{480, 270}, green}, Expect {{140, 270}, green},
                            Expect {{820, 270}, green}, Expect {{480, 12}, green}, Expect {{480, 528}, green},
                            Expect {{60, 270}, black}, Expect {{900, 270}, black}})
        QVERIFY2(near(received.at(e.at.x(), e.at.y()), e.colour),
                 qPrintable(QStringLiteral("%1,%2: %3")
                                .arg(e.at.x())
                                .arg(e.at.y())
                                .arg(describe(received.at(e.at.x(), e.at.y())))));
}

void tst_ClientLiveKernel::noServerCancelsThePush()
{
    startKernel();
    QSignalSpy canceled(m_live, &HxLiveConfigAdaptor::pushCanceled);
    const quint16 port = hxtest::freeLoopbackPort();
    m_live->setLivePushUrl(QUrl(QStringLiteral("rtmp://127.0.0.1:%1/live/none").arg(port)));
    m_live->setActivePush(true);
    const QString name = m_live->activePushMemoryName();
    QVERIFY(!name.isEmpty());
    QElapsedTimer timer;
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(!m_live->activePush(), 25000);
    QVERIFY(timer.elapsed() > 19000);
    QCOMPARE(canceled.count(), 1);
    QCOMPARE(m_live->activePushMemoryName(), QString());
    QSharedMemory gone(name);
    QVERIFY(!gone.attach());
    QTest::qWait(500);
    QCOMPARE(canceled.count(), 1);
}

void tst_ClientLiveKernel::playersFollowTheirInterfaces()
{
    const QString audioFile = m_run.filePath(QStringLiteral("tone.wav"));
    const QString videoFile = m_run.filePath(QStringLiteral("clip.mp4"));
    HxTestMediaOptions audioOnly;
    audioOnly.video = false;
    audioOnly.audioCodec = QStringLiteral("pcm_s16le");
    audioOnly.seconds = 4;
    QVERIFY(HxTestFfmpeg::makeMediaFile(audioFile, audioOnly));
    HxTestMediaOptions clip;
    clip.seconds = 3;
    QVERIFY(HxTestFfmpeg::makeMediaFile(videoFile, clip));
    startKernel();

    m_audio->setSource(QUrl::fromLocalFile(audioFile));
    QTRY_COMPARE_WITH_TIMEOUT(m_audio->status(), HxMediaPlayer::Playing, 5000);
    QTRY_VERIFY(qAbs(m_audio->duration() - 4.0) < 0.2);
    QTRY_VERIFY(m_audio->position() > 0.3);
    m_audio->pause();
    QTRY_COMPARE(m_audio->status(), HxMediaPlayer::Paused);
    m_audio->stop();
    QTRY_COMPARE(m_audio->status(), HxMediaPlayer::Stopped);

    m_video->setSource(QUrl::fromLocalFile(videoFile));
    QTRY_COMPARE_WITH_TIMEOUT(m_video->status(), HxMediaPlayer::Playing, 5000);
    QTRY_VERIFY(qAbs(m_video->duration() - 3.0) < 0.2);
    QTRY_VERIFY(m_video->position() > 0.3);
    m_video->seek(2.0);
    QTRY_VERIFY(m_video->position() >= 2.0);
    // A video source empties the audio player's.
    QCOMPARE(m_audio->source(), QUrl());
    m_video->stop();
    QTRY_COMPARE(m_video->status(), HxMediaPlayer::Stopped);
}

void tst_ClientLiveKernel::startingCoreResumesPlayback_data()
{
    QTest::addColumn<double>("reported");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("42.0: seeks") << 42.0 << 42.0 << 48.0;
    QTest::newRow("0.5: from the start") << 0.5 << 0.0 << 6.0;
}

void tst_ClientLiveKernel::startingCoreResumesPlayback()
{
    QFETCH(double, reported);
    QFETCH(double, from);
    QFETCH(double, to);
    const QString file = m_run.filePath(QStringLiteral("long.wav"));
    if (!QFile::exists(file)) {
        HxTestMediaOptions options;
        options.video = false;
        options.audioCodec = QStringLiteral("pcm_s16le");
        options.seconds = 60;
        QVERIFY(HxTestFfmpeg::makeMediaFile(file, options));
    }
    m_video->setSource(QUrl());
    m_audio->setSource(QUrl::fromLocalFile(file));
    m_audio->setStatus(HxMediaPlayer::Playing);
    m_audio->setPosition(reported);
    QTRY_COMPARE(HxAudioPlayerReplica::instance()->position(), reported);
    QList<double> positions;
    QObject listening;
    connect(m_audio, &HxAudioPlayerAdaptor::positionChanged, &listening, [&](double p) { positions << p; });
    startKernel();
    QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty() && positions.last() > from + 0.5, 60000);
    for (double p : qAsConst(positions))
        QVERIFY2(p < to, qPrintable(QString::number(p)));
    QCOMPARE(m_audio->status(), HxMediaPlayer::Playing);
    m_audio->stop();
    QTRY_COMPARE(m_audio->status(), HxMediaPlayer::Stopped);
    m_audio->setSource(QUrl());
}

void tst_ClientLiveKernel::joinRequestReturnsAnOffer()
{
    startKernel();
    QSignalSpy responses(m_live, &HxLiveConfigAdaptor::callResponseChanged);
    m_live->setCallRequest({{QStringLiteral("type"), QStringLiteral("join")},
                            {QStringLiteral("rid"), QStringLiteral("room-1")},
                            {QStringLiteral("tid"), QStringLiteral("teacher-1")}});
    auto offered = [&] {
        for (const QList<QVariant> &args : qAsConst(responses)) {
            const QVariantMap map = args.at(0).toMap();
            if (map.value(QStringLiteral("type")) == QLatin1String("offer")
                && map.value(QStringLiteral("content")).toString().contains(QLatin1String("v=0")))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(offered(), 15000);
    m_live->setCallRequest({{QStringLiteral("type"), QStringLiteral("over")},
                            {QStringLiteral("rid"), QStringLiteral("room-1")},
                            {QStringLiteral("tid"), QStringLiteral("teacher-1")}});
}

void tst_ClientLiveKernel::pullPlaysAndEndsThePush()
{
    HxTestMediaOptions options;
    options.seconds = 0;
    QString error;
    HxTestProcess *publisher
        = HxTestFfmpeg::startPublisher(m_server.rtmpUrl(QStringLiteral("lesson")), options, this, &error);
    QVERIFY2(publisher, qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.errorLog().contains(QLatin1String("name='lesson'")), 10000);
    startKernel();
    m_live->setActivePush(true);
    m_live->setLivePullUrl(QUrl(m_server.rtmpUrl(QStringLiteral("lesson"))));
    m_live->setActivePull(true);
    QVERIFY(!m_live->activePush());
    QTRY_VERIFY_WITH_TIMEOUT(
        m_server.errorLog().contains(QRegularExpression(QStringLiteral("play: name='lesson'"))), 15000);
    // Neither flag nor rate comes from the pull stream.
    QCOMPARE(m_live->pulling(), false);
    QCOMPARE(m_live->pullFps(), 0);
    publisher->stop(2000);
}

void tst_ClientLiveKernel::endingWhilePushingReleasesThePush()
{
    startKernel();
    FrameWriter writer(m_live, 5, QByteArray("\x10\x80\x10\xff", 4));
    startPush(QStringLiteral("ending"));
    QTRY_VERIFY_WITH_TIMEOUT(m_live->pushing(), 15000);
    const int before = m_server.errorLog().count(QLatin1String("deleteStream"));
    m_kernel.reset();
    QTRY_VERIFY_WITH_TIMEOUT(m_server.errorLog().count(QLatin1String("deleteStream")) > before, 10000);
}

QTEST_MAIN(tst_ClientLiveKernel)
#include "tst_client_livekernel.moc"
